#include "data/folder_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data/data_files.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

TEST(FolderFiles, NamesOfTheListAndTheirCompanions) {
  const struct {
    const char* name;
    bool own;
  } cases[] = {
      {"SECURITY.DAT", true},
      {"OPEN.DAT", true},
      {"CLOSE.DAT", true},
      {"DISTR.DAT", true},
      {"PRC_HST.DAT", true},
      {"BROKER.DAT", true},
      {"SETTINGS.DAT", true},
      {"QUORIX.LCK", true},
      {"QUORIX.TX", true},
      {"QUORIX.TMP", true},
      {"QUORIX.CHK", true},
      {"QUORIX.JNL", true},
      {"open.dat", true},  // a typed name does not tell letter case apart
      {"OPEN.DAT-journal", true},
      {"SECURITY.DAT-wal", true},
      {"SECURITY.DAT-shm", true},
      {"SECURITY.DAT-mj5A3F09C1", true},
      {"SETTINGS.DAT.new", true},
      {"SETTINGS.DAT.bad", true},
      {"SETTINGS.DAT.bad12", true},
      {"OPEN.DAT.new", true},
      {"OPEN.DAT.new-journal", true},
      // Names of the user's
      {"QUORIX.TXT", false},
      {"OPEN.DAT.TXT", false},
      {"OPEN.DA", false},
      {"XOPEN.DAT", false},
      {"REPORT.TXT", false},
      {"OPEN.DAT-journalX", false},
      {"QUORIX.HLP", false},
      {"SETTINGS.DAT.badX", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_folder_file_name(c.name), c.own) << c.name;
  // Every store the folder opens is on the list.
  for (FileId id : kOpenOrder) EXPECT_TRUE(is_folder_file_name(file_name(id))) << file_name(id);
}

// By identity for the files that exist (another path, a hard link, a symbolic link), by name in the folder
// for those that do not exist yet (also through a link that leads there).
TEST(FolderFiles, ByIdentityOrByNameInTheFolder) {
  TempDir data, elsewhere;
  write_file(data / "OPEN.DAT", "records");
  write_file(data / "REPORT.TXT", "a report");
  fs::create_directory(data / "sub");
  ASSERT_EQ(::link((data / "OPEN.DAT").c_str(), (elsewhere / "hard.txt").c_str()), 0);
  fs::create_symlink(data / "OPEN.DAT", elsewhere / "soft.txt");
  fs::create_symlink(data / "QUORIX.TMP", elsewhere / "dangling.txt");
  fs::create_symlink(data.path(), elsewhere / "folder");
  const struct {
    fs::path path;
    bool own;
  } cases[] = {
      {data / "OPEN.DAT", true},
      {data / "sub" / ".." / "OPEN.DAT", true},
      {elsewhere / "hard.txt", true},
      {elsewhere / "soft.txt", true},
      {elsewhere / "dangling.txt", true},          // QUORIX.TMP does not exist yet
      {elsewhere / "folder" / "QUORIX.TX", true},  // the folder through another path
      {data / "SECURITY.DAT-journal", true},
      {data / "REPORT.TXT", false},
      {data / "NEW.TXT", false},
      {data / "sub" / "OPEN.DAT", false},  // another folder
      {elsewhere / "OPEN.DAT", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_folder_file(data.path(), c.path), c.own) << c.path;
}

}  // namespace
}  // namespace quorix
