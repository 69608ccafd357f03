/*
 * Builds a report as one stream of text and delivers it. PrintLine lays out columns, ReportPrinter
 * gathers groups and page headers in stream_, and send_report passes the finished stream to the
 * spooler or a file. For FILE output the order is PRT_FILE_BEG, send_report to the temporary name
 * from SET_DEV, then PRT_FILE_END, which turns the stream into plain text.
 */
#include "book/reports/report_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "book/reports/output_files.h"
#include "data/output_file.h"
#include "data/utf8.h"

namespace quorix {

namespace {

constexpr char32_t kDoubleLine = U'\u2550';  // code page 437: 205
constexpr char32_t kSingleLine = U'\u2500';  // code page 437: 196

// Appends the pieces: GCC 12 at -O3 misjudges "literal" + std::string temporaries (-Wrestrict).
std::string cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view p : pieces) out.append(p);
  return out;
}

std::string error_text(int err) {
  return std::strerror(err);
}

std::vector<std::string> words(const std::string& command) {
  std::vector<std::string> out;
  std::istringstream in(command);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// UTF-8 uses only bytes from 0x80 up outside ASCII, so a text that passes has one byte per column.
bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

std::filesystem::path report_file_path(const Book& book, std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';  // a DOS path typed with backslashes
  }
  std::filesystem::path p(name);
  return p.is_absolute() ? p : book.dir / p;
}

PrintLine::PrintLine(int width) : ascii_(static_cast<size_t>(width), ' ') {}

PrintLine& PrintLine::put(int col, std::string_view utf8) {
  // Columns count from 1, so column 10 is index 9; a column of 0 or less is taken as the first.
  const size_t at = static_cast<size_t>(col > 0 ? col - 1 : 0);
  if (!wide_ && is_ascii(utf8)) {
    if (ascii_.size() < at + utf8.size()) ascii_.resize(at + utf8.size(), ' ');
    ascii_.replace(at, utf8.size(), utf8);
    return *this;
  }
  // From here on positions are characters, not bytes. The line stays in cells_, and ascii_ is not
  // read again.
  if (!wide_) {
    cells_ = from_utf8(ascii_);
    wide_ = true;
  }
  const std::u32string text = from_utf8(utf8);
  if (cells_.size() < at + text.size()) cells_.resize(at + text.size(), U' ');
  cells_.replace(at, text.size(), text);
  return *this;
}

std::string PrintLine::str() const {
  return wide_ ? to_utf8(cells_) : ascii_;
}

std::string SET_LINE(const Book& book, int kind) {
  const bool draw = book.settings.line_draw;
  if (kind == 1) return to_utf8(std::u32string(kReportWidth, draw ? kDoubleLine : U'='));
  if (kind == 2) return to_utf8(std::u32string(kReportWidth, draw ? kSingleLine : U'-'));
  std::string line = "  ";
  line.append(30, '*');
  line += " End of Report ";
  line.append(30, '*');
  line += '\f';
  line.append(kReportWidth - line.size(), ' ');
  return line;
}

std::string SET_DEV(std::string_view device) {
  return device == kFileDevice ? kReportTempFile : std::string(device);
}

// limit_ is declared ahead of line_, which is computed from it. Starting one past the limit makes
// the first checked group bring the page 1 header, even with a need of 0.
ReportPrinter::ReportPrinter(const Book& book, AbortCheck abort)
    : book_(book), abort_(std::move(abort)), limit_(book.settings.lines_per_page), line_(limit_ + 1) {}

bool ReportPrinter::print(const std::vector<std::string>& group, int need) {
  // A need above the group's size keeps room for what follows: one line with need 6 moves to a new
  // page when fewer than 6 lines are left, yet line_ grows by 1.
  if (need < 0) need = static_cast<int>(group.size());
  if (!page_check(need)) return false;
  emit(group);
  line_ += static_cast<int>(group.size());
  return true;
}

bool ReportPrinter::print_line(const std::string& line, int need) {
  if (!page_check(need)) return false;
  stream_ += line;
  stream_ += "\n\r\r";
  ++line_;
  return true;
}

bool ReportPrinter::go_on() {
  if (!aborted_ && abort_ && abort_()) aborted_ = true;
  return !aborted_;
}

bool ReportPrinter::page_check(int need) {
  if (!go_on()) return false;
  // With a limit of 60 and 57 lines printed, a need of 3 still fits and 4 starts a page. A group
  // longer than a page is not split.
  if (line_ + need > limit_) {
    std::vector<std::string> header = header_ ? header_(page_) : std::vector<std::string>{};
    // The page mark needs a first line to stand in, even when there is no header.
    if (header.empty()) header.emplace_back();
    // Decoded so that the mark replaces a whole character, not one byte of it.
    std::u32string first = from_utf8(header.front());
    const char32_t mark = page_ == 1 ? U' ' : U'\f';
    if (first.empty()) {
      first.push_back(mark);
    } else {
      first[0] = mark;
    }
    header.front() = to_utf8(first);
    emit(header);
    line_ = static_cast<int>(header.size());
    ++page_;
  }
  return true;
}

bool ReportPrinter::print_unchecked(const std::vector<std::string>& group) {
  if (!go_on()) return false;
  emit(group);
  line_ += static_cast<int>(group.size());
  return true;
}

void ReportPrinter::finish() {
  if (aborted_) return;
  print({"", SET_LINE(book_, 3)});
}

void ReportPrinter::finish_unchecked() {
  if (aborted_) return;
  emit({"", SET_LINE(book_, 3)});
  line_ += 2;
}

void ReportPrinter::emit(const std::vector<std::string>& group) {
  for (const std::string& l : group) {
    stream_ += l;
    stream_ += "\n\r";
  }
  stream_ += '\r';
}

std::string stream_to_text(std::string_view stream) {
  std::string out;
  out.reserve(stream.size());
  while (!stream.empty()) {
    const size_t lf = stream.find('\n');
    const bool ended = lf != std::string_view::npos;
    std::string_view piece = stream.substr(0, ended ? lf : stream.size());
    stream.remove_prefix(ended ? lf + 1 : stream.size());
    // A plain line, as most are: the CRs that start it (the ends of the line and group before) return to
    // where it already is.
    while (!piece.empty() && piece.front() == '\r') piece.remove_prefix(1);
    if (piece.find('\r') == std::string_view::npos && is_ascii(piece)) {
      const size_t shown = piece.find_last_not_of(' ');
      // In a stream from the printer, only the CRs that close the last line and group follow the
      // last LF; they make no extra line.
      if (shown == std::string_view::npos && !ended) break;
      out.append(piece.substr(0, shown == std::string_view::npos ? 0 : shown + 1));
      out += "\r\n";
      continue;
    }
    std::u32string line;
    size_t at = 0;
    for (char32_t c : from_utf8(piece)) {
      // A CR left inside the piece means overprinting: "ABC", CR, "X" becomes "XBC".
      if (c == U'\r') {
        at = 0;
        continue;
      }
      if (at < line.size()) {
        line[at] = c;
      } else {
        line.push_back(c);
      }
      ++at;
    }
    // For a blank line find_last_not_of gives npos, and npos + 1 is 0, so all of it is erased.
    line.erase(line.find_last_not_of(U' ') + 1);
    if (!ended && line.empty()) break;
    out += to_utf8(line);
    out += "\r\n";
  }
  return out;
}

std::string spool_text(const std::string& text) {
  const char* env = std::getenv("QUORIX_PRINT");
  std::vector<std::string> argv = words(env ? env : "");
  if (argv.empty()) argv = {"lp"};
  const std::string& name = argv.front();

  // data carries the text to the child; report carries back the errno of a failed exec.
  // Close-on-exec shuts report[1] when exec succeeds, so the parent then reads end of file instead
  // of a number.
  int data[2], report[2];
  if (::pipe2(data, O_CLOEXEC) != 0)
    return cat({"Cannot start the print spooler ", name, ": ", error_text(errno)});
  if (::pipe2(report, O_CLOEXEC) != 0) {
    const int err = errno;
    ::close(data[0]);
    ::close(data[1]);
    return cat({"Cannot start the print spooler ", name, ": ", error_text(err)});
  }
  // The pointers lead into argv's strings, so argv must stay unchanged until exec; the null ends
  // the list. Built before the fork, so that the child allocates nothing.
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    // The text on its standard input; its own output would write over the screen.
    ::dup2(data[0], 0);
    const int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::execvp(args[0], args.data());
    const int err = errno;
    (void)!::write(report[1], &err, sizeof err);
    ::_exit(127);
  }
  // Saved before close can change errno. The parent must give up its report[1], or the read below
  // would never see end of file.
  const int fork_err = errno;
  ::close(data[0]);
  ::close(report[1]);
  if (pid < 0) {
    ::close(data[1]);
    ::close(report[0]);
    return cat({"Cannot start the print spooler ", name, ": ", error_text(fork_err)});
  }
  // A spooler that ends early must not end the program with SIGPIPE.
  struct sigaction ignore {
  }, old{};
  // Set after the fork, because an ignored signal stays ignored across exec and the spooler would
  // inherit it.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  const bool written = write_all(data[1], text);
  const int write_err = errno;
  ::close(data[1]);
  ::sigaction(SIGPIPE, &old, nullptr);

  // data[1] is closed by now, which gives the spooler its end of input; waiting before that could
  // leave both sides waiting.
  int exec_err = 0;
  ssize_t got;
  do {
    got = ::read(report[0], &exec_err, sizeof exec_err);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Tested first because a failed exec also shows up as status 127 and can make the write fail,
  // and its own message tells more.
  if (got == static_cast<ssize_t>(sizeof exec_err)) {
    return cat({"No print spooler: ", name, " cannot be run (", error_text(exec_err), ")"});
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    const std::string how =
        WIFEXITED(status) ? cat({"status ", std::to_string(WEXITSTATUS(status))}) : "a signal";
    return cat({"Printing failed: ", name, " ended with ", how});
  }
  if (!written)
    return cat({"Printing failed: ", name, " did not take the text (", error_text(write_err), ")"});
  return "";
}

std::string send_report(Book& book, const std::string& device, const std::string& stream) {
  if (device == kPrinterDevice) return book.outside.spool(stream);
  const std::filesystem::path path = report_file_path(book, device);
  if (const std::string why = replace_file(path, "", stream); !why.empty())
    return cat({path.string(), " : cannot be written: ", why});
  return "";
}

void PRT_FILE_BEG(Book& book, std::string_view device, const Str<30>& /*file*/, bool /*append*/) {
  if (device != kFileDevice) return;
  std::error_code ec;
  std::filesystem::remove(report_file_path(book, kReportTempFile), ec);
}

bool PRT_FILE_END(Book& book, std::string_view device, const Str<30>& file, bool append) {
  if (device != kFileDevice) return true;
  const std::filesystem::path temp = report_file_path(book, kReportTempFile);
  const std::filesystem::path path = report_file_path(book, file.str());
  const std::string prefix = cat({file.padded(), " : "});

  std::string printed;
  if (const std::string error = read_whole_file(temp, printed); !error.empty()) {
    PROGRAM_STOP(book, cat({kReportTempFile, " : "}), error);
    return false;
  }
  if (const Verdict own = check_output_file(book.dir, path, file.str())) {
    PROGRAM_STOP(book, "", own->message);
    return false;
  }
  const std::filesystem::path target = output_target(path);
  std::string error = output_unusable(target);
  std::string old;
  struct stat st {};
  // old stays empty without append or when the file does not exist yet, so appending to a new file
  // just creates it.
  if (error.empty() && append && ::stat(target.c_str(), &st) == 0) error = read_whole_file(target, old);
  if (error.empty()) error = replace_file(target, old, stream_to_text(printed));
  if (!error.empty()) {
    PROGRAM_STOP(book, prefix, error);
    return false;
  }
  // The temporary file goes only now that the text is in place. A failure to remove it is ignored.
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  return true;
}

}  // namespace quorix
