/*
 * Reads and replaces whole files through system calls, and turns errno into text for the caller.
 * output_target has to come first in a write, because replace_file renames over the name it is
 * given and would replace a symbolic link itself. output_unusable tests the same name and folder
 * that replace_file then works on. errno is read straight after the call that failed, before
 * another call can change it.
 */
#include "data/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace quorix {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNotRegular = "not a regular file";
// Links followed at most, as the system itself does before it says ELOOP.
constexpr int kMaxLinks = 40;

std::string reason(int err) {
  return std::strerror(err);
}

// A bare name such as "out.txt" has an empty parent path, which the system refuses; "." names the
// same folder.
fs::path folder_of(const fs::path& file) {
  return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

bool may_write(const fs::path& p) {
  return ::faccessat(AT_FDCWD, p.c_str(), W_OK, AT_EACCESS) == 0;
}

// The rename is a change to the folder, which the file's own fsync does not cover. Failures are
// ignored: the new text is already in place by then.
void sync_folder(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // The system may take part of the text: with 4 of 10 bytes written, the loop goes on with the
    // other 6.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

fs::path output_target(const fs::path& path) {
  fs::path p = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat st {};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    std::error_code ec;
    const fs::path link = fs::read_symlink(p, ec);
    if (ec) return p;
    p = link.is_absolute() ? link : folder_of(p) / link;
  }
  return p;
}

std::string output_unusable(const fs::path& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return reason(EISDIR);
    if (!S_ISREG(st.st_mode)) return kNotRegular;
    if (!may_write(target)) return reason(errno);
  } else if (errno != ENOENT) {
    return reason(errno);
  }
  // Checked for an existing file as well, since replace_file makes its new file in this folder.
  const fs::path dir = folder_of(target);
  if (::stat(dir.c_str(), &st) != 0) return reason(errno);
  if (!S_ISDIR(st.st_mode)) return reason(ENOTDIR);
  if (!may_write(dir)) return reason(errno);
  return "";
}

FileRead read_regular_file(const fs::path& path) {
  FileRead r;
  // Not blocking: a FIFO would otherwise wait here for a writer.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.error = errno;
    r.fault = FileRead::kError;
    return r;
  }
  // Asked of the open descriptor, not the path, so that the file tested is the one read.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    r.fault = FileRead::kFolder;
  } else if (!S_ISREG(st.st_mode)) {
    r.fault = FileRead::kNotRegular;
  } else {
    r.text.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.error = errno;
        break;
      }
      if (n == 0) break;
      r.text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (r.error != 0) r.fault = FileRead::kError;
  if (r.fault != FileRead::kRead) r.text.clear();
  return r;
}

std::string read_whole_file(const fs::path& path, std::string& text) {
  FileRead r = read_regular_file(path);
  text = std::move(r.text);
  switch (r.fault) {
    case FileRead::kRead:
      return "";
    case FileRead::kFolder:
      return reason(EISDIR);
    case FileRead::kNotRegular:
      return kNotRegular;
    case FileRead::kError:
      break;
  }
  return reason(r.error);
}

std::string replace_file(const fs::path& target, std::string_view head, std::string_view text) {
  // Built by appends: GCC's -O3 misreads "." + a temporary string as an overlapping copy.
  std::string name = ".";
  name += target.filename().string();
  name += ".XXXXXX";
  // In the target's own folder, because rename cannot cross file systems. mkstemp writes the final
  // name into temp.
  std::string temp = (folder_of(target) / name).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return reason(errno);
  mode_t mode;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkstemp makes its file with mode 0600, so a new file's usual mode is worked out here: with
    // mask 022, 0666 becomes 0644.
    mode = 0666 & ~mask;
  }
  int err = 0;
  // The first failure ends the chain with errno still its own. fsync comes before the rename, so
  // that after a crash the name does not lead to text that never reached the disk.
  if (!write_all(fd, head) || !write_all(fd, text) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
    err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(temp.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(temp.c_str());
    return reason(err);
  }
  sync_folder(folder_of(target));
  return "";
}

}  // namespace quorix
