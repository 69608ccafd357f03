#include "data/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>

namespace quorix {
namespace {

constexpr size_t kOffVersion = 8;
constexpr size_t kOffHoldDays = 12;
constexpr size_t kOffFlags = 14;
constexpr size_t kOffBackup = 20;
constexpr size_t kOffInterval = 80;
constexpr size_t kOffLines = 82;
constexpr size_t kOffLineDraw = 84;
constexpr size_t kOffColours = 85;
constexpr const char* kNewFile = "SETTINGS.DAT.new";

void put_text(SettingsBytes& b, size_t off, size_t width, const std::string& padded) {
  std::memcpy(b.data() + off, padded.data(), std::min(width, padded.size()));
}

void put_short(SettingsBytes& b, size_t off, int16_t v) {
  auto u = static_cast<uint16_t>(v);
  b[off] = static_cast<uint8_t>(u & 0xFF);
  b[off + 1] = static_cast<uint8_t>(u >> 8);
}

// The flags in record order, and the byte offset of each. "Reinvest Distr" (the fourth) is set unless its
// byte is "N"; the others only when it is "Y".
constexpr size_t kFlagCount = 7;
constexpr size_t kFlagOffsets[kFlagCount] = {kOffFlags,     kOffFlags + 1, kOffFlags + 2, kOffFlags + 3,
                                             kOffFlags + 4, kOffFlags + 5, kOffLineDraw};
constexpr size_t kReinvestFlag = 3;

bool flag_of(size_t flag, uint8_t code) {
  return flag == kReinvestFlag ? code != 'N' : code == 'Y';
}

template <class S>
auto flags_of(S& s) {
  return std::array{&s.confirm_add, &s.confirm_update, &s.confirm_delete, &s.reinvest,
                    &s.log_tx,      &s.append_reports, &s.line_draw};
}

std::string_view text_at(const SettingsBytes& b, size_t off, size_t width) {
  return {reinterpret_cast<const char*>(b.data()) + off, width};
}

int16_t short_at(const SettingsBytes& b, size_t off) {
  return static_cast<int16_t>(static_cast<uint16_t>(b[off] | (b[off + 1] << 8)));
}

std::string os_text(int err) {
  return std::system_category().message(err);
}

std::string cannot(const char* what, int err) {
  return std::string("cannot ") + what + " " + kSettingsFile + ": " + os_text(err);
}

// A file descriptor closed on every path out.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now, reporting the error that a deferred write may only show here.
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

bool write_all(int fd, const uint8_t* p, size_t n, off_t off) {
  while (n > 0) {
    ssize_t w = ::pwrite(fd, p, n, off);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
    off += w;
  }
  return true;
}

// Reads up to n bytes; -1 with errno on failure.
ssize_t read_up_to(int fd, uint8_t* p, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, p + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return static_cast<ssize_t>(got);
}

std::string not_ours() {
  return std::string(kSettingsFile) + " is not a settings file";
}

bool foreign_signature(const uint8_t* b, size_t n) {
  return n >= 8 && std::memcmp(b, kSettingsSignature, 8) != 0;
}

// What a save finds under our name (a regular file).
enum class Existing {
  kNone,
  kReplaceable,  // a record of ours, or an empty file: nothing is lost by replacing it
  kDamaged,      // ours or unknown, but not readable as a record: kept before it is replaced
  kForeign,      // another program's: never replaced, even after the user chose to go on without it
};

Existing existing(const std::filesystem::path& file) {
  Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return errno == ENOENT ? Existing::kNone : Existing::kDamaged;
  uint8_t b[kSettingsUsed];
  const ssize_t n = read_up_to(fd.get(), b, sizeof b);
  if (n < 0) return Existing::kDamaged;
  const auto size = static_cast<size_t>(n);
  if (foreign_signature(b, size)) return Existing::kForeign;
  return size == 0 || size == kSettingsUsed ? Existing::kReplaceable : Existing::kDamaged;
}

// A second name for a damaged file, taking the first free one of SETTINGS.DAT.bad, .bad1 ... .bad99 so an
// earlier keep is never overwritten. Sets `linked` when the file still has its own name as well. Returns the
// error sentence, empty when kept.
std::string keep_damaged(const std::filesystem::path& here, const std::filesystem::path& file, bool& linked,
                         std::filesystem::path& kept) {
  constexpr int kNames = 100;
  for (int i = 0; i < kNames; ++i) {
    kept = here / (std::string(kDamagedSettingsFile) + (i == 0 ? "" : std::to_string(i)));
    if (::link(file.c_str(), kept.c_str()) == 0) {
      linked = true;
      return "";
    }
    if (errno == EEXIST) continue;
    // A file system without hard links: the file moves to the free name instead.
    if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return "";
    if (errno == EEXIST) continue;
    return std::string("cannot keep ") + kSettingsFile + " as " + kept.filename().string() + ": " +
           os_text(errno);
  }
  return std::string("cannot keep ") + kSettingsFile + ": " + kDamagedSettingsFile + " to .bad" +
         std::to_string(kNames - 1) + " are all taken";
}

std::filesystem::path folder(const std::filesystem::path& dir) {
  return dir.empty() ? "." : dir;
}

// The stored version brought up to date: only its four bytes are written, so every other byte stays.
std::string update_version(const std::filesystem::path& file) {
  Fd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
  if (!fd.ok()) return cannot("write", errno);
  if (!write_all(fd.get(), reinterpret_cast<const uint8_t*>(kSettingsVersion), 4, kOffVersion) ||
      ::fsync(fd.get()) != 0 || fd.close() != 0) {
    return cannot("write", errno);
  }
  return "";
}

}  // namespace

SettingsBytes encode_settings(const Settings& s) {
  SettingsBytes b;
  b.fill(' ');
  put_text(b, 0, 8, s.signature.padded());
  put_text(b, kOffVersion, 4, s.version.padded());
  put_short(b, kOffHoldDays, s.hold_days);
  const auto flags = flags_of(s);
  for (size_t i = 0; i < kFlagCount; ++i) {
    const uint8_t read = s.flag_codes.bytes[i];
    const bool set = *flags[i];
    b[kFlagOffsets[i]] = flag_of(i, read) == set ? read : set ? 'Y' : 'N';
  }
  put_text(b, kOffBackup, 60, s.backup_cmd.padded());
  put_short(b, kOffInterval, s.history_interval);
  put_short(b, kOffLines, s.lines_per_page);
  std::copy(s.colours.begin(), s.colours.end(), b.begin() + kOffColours);
  std::copy(s.trailing.begin(), s.trailing.end(), b.begin() + kSettingsUsed);
  return b;
}

Settings decode_settings(const uint8_t* bytes, size_t size) {
  SettingsBytes b;
  b.fill(' ');
  std::memcpy(b.data(), bytes, std::min(size, kSettingsSize));
  Settings s;
  s.signature = text_at(b, 0, 8);
  s.version = text_at(b, kOffVersion, 4);
  s.hold_days = short_at(b, kOffHoldDays);
  const auto flags = flags_of(s);
  for (size_t i = 0; i < kFlagCount; ++i) {
    s.flag_codes.bytes[i] = b[kFlagOffsets[i]];
    *flags[i] = flag_of(i, b[kFlagOffsets[i]]);
  }
  s.backup_cmd = text_at(b, kOffBackup, 60);
  s.history_interval = short_at(b, kOffInterval);
  s.lines_per_page = short_at(b, kOffLines);
  std::copy_n(b.begin() + kOffColours, kColourTableSize, s.colours.begin());
  std::copy(b.begin() + kSettingsUsed, b.end(), s.trailing.begin());
  return s;
}

int colour(const Settings& s, int part, int kind_col, int row) {
  return s.colours[colour_offset(part, kind_col, row)];
}

void set_colour(Settings& s, int part, int kind_col, int row, int value) {
  s.colours[colour_offset(part, kind_col, row)] = static_cast<uint8_t>(value);
}

ColourPair window_colours(const Settings& s, int kind_col, int row) {
  return {colour(s, kColourFore, kind_col, row), colour(s, kColourBack, kind_col, row)};
}

LoadedSettings load_settings(const std::filesystem::path& dir) {
  LoadedSettings out;
  const std::filesystem::path file = folder(dir) / kSettingsFile;
  SettingsBytes b;
  ssize_t n = 0;
  {
    // A FIFO would block the start in open(), and a directory or a device holds no record of ours.
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      out.outcome = SettingsOutcome::kDefaults;
      out.error = not_ours();
      return out;
    }
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok() && errno != ENOENT) {
      out.outcome = SettingsOutcome::kDefaults;
      out.error = cannot("read", errno);
      return out;
    }
    if (fd.ok() && (n = read_up_to(fd.get(), b.data(), b.size())) < 0) {
      out.outcome = SettingsOutcome::kDefaults;
      out.error = cannot("read", errno);
      return out;
    }
  }
  // No file, or an empty one (nothing to lose): a new file with the defaults.
  if (n == 0) {
    out.error = save_settings(dir, out.settings);
    out.outcome = out.error.empty() ? SettingsOutcome::kCreated : SettingsOutcome::kError;
    return out;
  }
  const auto size = static_cast<size_t>(n);
  if (foreign_signature(b.data(), size)) {
    out.outcome = SettingsOutcome::kDefaults;
    out.error = not_ours();
    return out;
  }
  if (size < kSettingsUsed) {
    out.outcome = SettingsOutcome::kDefaults;
    out.error = std::string(kSettingsFile) + " is too short (" + std::to_string(size) +
                (size == 1 ? " byte)" : " bytes)");
    return out;
  }
  out.settings = decode_settings(b.data(), size);
  out.previous_version = std::string(text_at(b, kOffVersion, 4));
  if (out.previous_version != kSettingsVersion) {
    out.error = update_version(file);
    out.settings.version = kSettingsVersion;
  }
  out.outcome = out.error.empty() ? SettingsOutcome::kLoaded : SettingsOutcome::kError;
  return out;
}

std::string save_settings(const std::filesystem::path& dir, const Settings& s) {
  const std::string prefix = std::string("cannot write ") + kSettingsFile + ": ";
  if (!s.backup_cmd.fits()) return prefix + "the backup command is longer than 60 characters";
  if (!s.signature.fits() || !s.version.fits()) return prefix + "a text is longer than its field";
  const std::filesystem::path here = folder(dir);
  const std::filesystem::path file = here / kSettingsFile;
  const std::filesystem::path tmp = here / kNewFile;

  // A file that may not be written stays as it is, although the rename alone would replace it; the new file
  // takes over its permissions.
  struct stat old {};
  const bool exists = ::stat(file.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return not_ours();
  if (exists && ::access(file.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS)) {
    return cannot("write", errno);
  }
  const Existing found = exists ? existing(file) : Existing::kNone;
  if (found == Existing::kForeign) return not_ours();

  const SettingsBytes bytes = encode_settings(s);
  Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.ok()) return cannot("write", errno);
  if ((exists && ::fchmod(fd.get(), old.st_mode & 07777) != 0) ||
      !write_all(fd.get(), bytes.data(), bytes.size(), 0) || ::fsync(fd.get()) != 0 || fd.close() != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return cannot("write", err);
  }
  // The new record is safely written before the damaged file gets its second name.
  bool linked = false;
  std::filesystem::path kept;
  if (found == Existing::kDamaged) {
    if (std::string e = keep_damaged(here, file, linked, kept); !e.empty()) {
      ::unlink(tmp.c_str());
      return e;
    }
  }
  if (::rename(tmp.c_str(), file.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    if (linked) {
      ::unlink(kept.c_str());  // the file still has its own name
    } else if (!kept.empty()) {
      ::rename(kept.c_str(), file.c_str());
    }
    return cannot("write", err);
  }
  // The rename reaches the disk with the folder's own entry.
  Fd d(::open(here.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.ok() && ::fsync(d.get()) != 0 && errno != EINVAL) return cannot("write", errno);
  return "";
}

}  // namespace quorix
