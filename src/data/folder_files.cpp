#include "data/folder_files.h"

#include <sys/stat.h>

#include <cctype>
#include <string>
#include <system_error>

#include "data/output_file.h"

namespace quorix {

namespace fs = std::filesystem;

namespace {

bool same_letters(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Takes `prefix` off the front of `s` when it starts with it (letter case aside).
bool take(std::string_view& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (!same_letters(s[i], prefix[i])) return false;
  }
  s.remove_prefix(prefix.size());
  return true;
}

// What SQLite keeps beside a database: its rollback journal, its write-ahead log and shared memory, and the
// super-journal of a commit across several files (named after the main database, a random suffix).
bool journal_suffix(std::string_view rest) {
  if (rest.empty()) return true;
  std::string_view r = rest;
  if (take(r, "-mj")) return true;
  r = rest;
  return (take(r, "-journal") || take(r, "-wal") || take(r, "-shm")) && r.empty();
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

bool is_folder_file_name(std::string_view name) {
  for (std::string_view own : kFolderFiles) {
    std::string_view rest = name;
    if (!take(rest, own)) continue;
    // The working copies: a file rebuilt or saved through NAME.new, a damaged one kept as NAME.bad, .bad1 ...
    if (!take(rest, ".new") && take(rest, ".bad")) {
      while (!rest.empty() && std::isdigit(static_cast<unsigned char>(rest.front()))) rest.remove_prefix(1);
    }
    if (journal_suffix(rest)) return true;
  }
  return false;
}

bool is_folder_file(const fs::path& dir, const fs::path& path) {
  const fs::path target = output_target(path);
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      struct stat own {};
      if (is_folder_file_name(it->path().filename().string()) && ::stat(it->path().c_str(), &own) == 0 &&
          same_file(st, own)) {
        return true;
      }
    }
  }
  // A name of the list in the data folder, reached by whatever path: it may not exist yet.
  const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
  struct stat folder {
  }, data{};
  return ::stat(parent.c_str(), &folder) == 0 && ::stat(dir.c_str(), &data) == 0 && same_file(folder, data) &&
         is_folder_file_name(target.filename().string());
}

}  // namespace quorix
