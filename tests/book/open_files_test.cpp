/*
 * Opens the book's data files against folders prepared in different states and checks which files
 * open, which are left as they were and what is reported. The fixture has already opened a folder
 * when a test begins, so a test that spoils a file closes the book first, changes the folder on
 * disk and then opens again. Messages gather in stops, one for each file that fails.
 */
#include "book/state/open_files.h"

#include <gtest/gtest.h>

#include "support/as_other_user.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;

class OpenFiles : public test::BookFixture {};

TEST_F(OpenFiles, EmptyFolderCreatesEverythingWithoutAStop) {
  EXPECT_TRUE(stops.empty());
  for (const char* f :
       {"SECURITY.DAT", "PRC_HST.DAT", "OPEN.DAT", "CLOSE.DAT", "DISTR.DAT", "BROKER.DAT", "SETTINGS.DAT"}) {
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  }
  EXPECT_EQ(book->settings, default_settings());
  CLOSE_FILES(*book);
  EXPECT_EQ(OPEN_SET(*book), " 2.2");
}

TEST_F(OpenFiles, AFileThatIsNotOursStopsWithItsPrefixAndTheOthersOpen) {
  CLOSE_FILES(*book);
  test::write_file(dir / "DISTR.DAT", "not a database, just text");
  start();
  // One bad file costs one stop: DISTR stays closed while BROKER still opens.
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0], "DISTR: DISTR.DAT is not a QUORIX data file (file is not a database)");
  EXPECT_FALSE(book->data().is_open(FileId::kDis));
  EXPECT_TRUE(book->data().is_open(FileId::kBrk));
  EXPECT_EQ(test::read_file(dir / "DISTR.DAT"), "not a database, just text");
}

TEST_F(OpenFiles, ShortOrForeignSettingsFileStopsAndIsLeftAlone) {
  CLOSE_FILES(*book);
  test::write_file(dir / "SETTINGS.DAT", std::string(100, 'S'));
  start();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0],
            "Settings : SETTINGS.DAT is not a settings file; the defaults are in use and the file is kept");
  // The right header padded to 100 bytes (12 + 88), so that only the length is wrong; the first
  // text failed on its header.
  test::write_file(dir / "SETTINGS.DAT", "SETTINGS 2.2" + std::string(88, ' '));
  stops.clear();
  start();
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(stops[0],
            "Settings : SETTINGS.DAT is too short (100 bytes); the defaults are in use and the file is kept");
  EXPECT_EQ(fs::file_size(dir / "SETTINGS.DAT"), 100u);
  EXPECT_EQ(book->settings, default_settings());
}

TEST_F(OpenFiles, FailedCreateInAReadOnlyFolderIsAStopNotASilentSuccess) {
  CLOSE_FILES(*book);
  // With the file gone, opening has to create it, which needs write permission on the folder.
  fs::remove(dir / "BROKER.DAT");
  fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // Root is not bound by permission bits, so the open runs as an ordinary user.
  std::string seen = test::run_as_ordinary_user([&] {
    Book other(dir.path());
    std::string msgs;
    other.stop = [&](const std::string& m) { msgs += m + "\n"; };
    open_data(other);
    CLOSE_FILES(other);
    return msgs;
  });
  fs::permissions(dir.path(), fs::perms::owner_all);
  EXPECT_NE(seen.find("BROKER: BROKER.DAT cannot be created: the folder is read-only"), std::string::npos)
      << seen;
}

}  // namespace
}  // namespace quorix
