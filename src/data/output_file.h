// The text files written for the user (a report, an export). A file is replaced whole: the new text goes
// into a new file beside it, which is synced and renamed over it, so that a failure at any point leaves the
// old text as it was. A symbolic link is followed: the file it leads to is replaced, the link stays.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quorix {

// The file that text written to `path` lands in: `path` itself, or the end of the chain of symbolic links it
// starts (a relative link read from its own folder).
std::filesystem::path output_target(const std::filesystem::path& path);

// Writes all of `text` to the open descriptor, again after an interrupted write; false with errno set when it
// cannot.
bool write_all(int fd, std::string_view text);

// "" when a text can be written to `target` at once: an existing regular file that may be written, or a new
// name, in a folder that may be written. Else the reason in the system's words ("Is a directory", "No such
// file or directory", "Permission denied"), or "not a regular file" for a FIFO, a device or a socket, whose
// reader or writer could wait for ever.
std::string output_unusable(const std::filesystem::path& target);

// The whole of a regular file, read without waiting on a FIFO or a device; `fault` says why not.
struct FileRead {
  enum Fault { kRead, kFolder, kNotRegular, kError } fault = kRead;
  int error = 0;  // errno, for kError
  std::string text;
};
FileRead read_regular_file(const std::filesystem::path& path);

// The whole regular file `path` into `text`; "" or the reason, as output_unusable gives it. Never waits on a
// FIFO or a device.
std::string read_whole_file(const std::filesystem::path& path, std::string& text);

// Writes `head` and then `text` to a new file beside `target` (with the permissions of the file it replaces,
// a new one's 0666 less the umask), syncs it, renames it over `target` and syncs the folder. "" when done,
// else the system's reason, with `target` as it was and no new file left behind.
std::string replace_file(const std::filesystem::path& target, std::string_view head, std::string_view text);

}  // namespace quorix
