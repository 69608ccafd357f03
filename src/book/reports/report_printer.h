// The report printer: the text of every report, made without a screen. A report is a run of line groups; the
// printer applies the paging rule (a page header when the lines of the page and the group's need would pass
// "Lines Per Page"), marks the first page with a blank and every later one with a form feed, stops when the
// abort check says so (no closing line then), and ends a finished report with "End of Report".
//
// The text is kept as the printer stream: each line ends with LF CR and each group with one more CR. It goes
// to the print spooler ("PRN") or into QUORIX.TMP in the data folder, from which PRT_FILE_END moves it into
// the user's file as plain lines ending with CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "book/state/book.h"
#include "data/fixed_string.h"
#include "data/folder_files.h"

namespace quorix {

inline constexpr const char* kPrinterDevice = "PRN";
inline constexpr const char* kFileDevice = "FILE";
inline constexpr int kReportWidth = 80;

// A print line of fixed columns: texts are placed at 1-based columns over blanks; a text past the end
// lengthens the line. A line of plain ASCII, as most are, is kept as its bytes; the first other character
// turns it into cells.
class PrintLine {
 public:
  explicit PrintLine(int width = kReportWidth);
  PrintLine& put(int col, std::string_view utf8);
  std::string str() const;

 private:
  std::string ascii_;  // while every character is ASCII
  std::u32string cells_;
  bool wide_ = false;
};

// SET_LINE: 1 the double line (205, or "=" without "Line Draw Chars"), 2 the single line (196, or "-"), 3 the
// closing line (two blanks, 30 asterisks, " End of Report ", 30 asterisks and a form feed, padded to 80).
std::string SET_LINE(const Book& book, int kind);

// SET_DEV: "PRN" for the printer, else the temporary file that FILE output goes through.
std::string SET_DEV(std::string_view device);

// True when a key waiting says the report is to stop (ESC); the screen polls its keyboard, a command never.
using AbortCheck = std::function<bool()>;

class ReportPrinter {
 public:
  // The page header of page n (from 1); the printer puts a blank or a form feed in its first column.
  using Header = std::function<std::vector<std::string>(int page)>;

  ReportPrinter(const Book& book, AbortCheck abort = {});

  void set_header(Header header) { header_ = std::move(header); }
  // The next group starts a new page.
  void new_page() { line_ = limit_ + 1; }
  // The page check, then the group; `need` defaults to the group's line count. False once aborted.
  bool print(const std::vector<std::string>& group, int need = -1);
  // A group of one line, as print({line}, need).
  bool print_line(const std::string& line, int need = 1);
  // A group without the page check (a report that has none).
  bool print_unchecked(const std::vector<std::string>& group);
  // The closing group (an empty line and SET_LINE(3)) through the page check like any group, unless the
  // report was aborted.
  void finish();
  // The closing group without the page check (a report that has none).
  void finish_unchecked();

  bool aborted() const { return aborted_; }
  int page() const { return page_; }           // the number the next header gets
  int lines_on_page() const { return line_; }  // lines printed on the current page, header included
  const std::string& stream() const { return stream_; }

 private:
  // The abort check: false once aborted.
  bool go_on();
  // The abort check, then a new page when the group's need would pass the page limit. False once aborted.
  bool page_check(int need);
  void emit(const std::vector<std::string>& group);

  const Book& book_;
  AbortCheck abort_;
  Header header_;
  int limit_;
  int line_;
  int page_ = 1;
  bool aborted_ = false;
  std::string stream_;
};

// Sends the printer stream to its device: "PRN" to the print spooler, the temporary file into the data folder
// (written whole). "" when it got there, else what went wrong, for the user.
std::string send_report(Book& book, const std::string& device, const std::string& stream);

// The spooler: the command of QUORIX_PRINT (split on blanks, run without a shell) or "lp", the text on its
// standard input. "" when it took the text, else the message.
std::string spool_text(const std::string& text);

// Where the report file the user names lies: a relative name in the data folder (a DOS path's backslashes
// read as slashes).
std::filesystem::path report_file_path(const Book& book, std::string name);

// PRT_FILE_BEG: for "FILE", deletes a QUORIX.TMP left behind. The user's file is left alone until the new
// text is complete, so that a failed report never costs what it held.
void PRT_FILE_BEG(Book& book, std::string_view device, const Str<30>& file, bool append);
// PRT_FILE_END: for "FILE", moves QUORIX.TMP into the user's file (relative names are in the data folder):
// its lines without trailing blanks, each ended by CR LF, after the file's old text when `append` is set. The
// new file is written beside the old one and renamed over it (a link is followed to the file it leads to), so
// the old text stays whole until then. A file that cannot be written (a folder, a FIFO or a device, a
// missing or read-only folder) stops with the file name (30 characters), " : " and the system's reason; one
// of the data folder's own files stops with check_output_file's message. QUORIX.TMP is then kept. False
// after such a stop.
bool PRT_FILE_END(Book& book, std::string_view device, const Str<30>& file, bool append);

// The printer stream as the lines of a text file: read up to each LF, a CR returns to the line's start (what
// follows overwrites), trailing blanks removed, each line ended by CR LF. A last piece without a LF that
// shows nothing is not a line.
std::string stream_to_text(std::string_view stream);

}  // namespace quorix
