#include <gtest/gtest.h>

#include <filesystem>

#include "app/quorix.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;

// Beside the data first, the sources' help file last: a program run from its build finds help even when
// the data folder has none.
TEST(HelpPlaces, BesideTheDataFirstThenTheProgramsThenTheSources) {
  const std::vector<fs::path> places = help_places("/data");
  ASSERT_GE(places.size(), 2u);
  EXPECT_EQ(places.front(), fs::path("/data/QUORIX.HLP"));
  const fs::path program = fs::read_symlink("/proc/self/exe").parent_path();
  EXPECT_NE(std::find(places.begin(), places.end(), program / "QUORIX.HLP"), places.end());
  EXPECT_NE(std::find(places.begin(), places.end(), program.parent_path() / "share/quorix/QUORIX.HLP"),
            places.end());
  EXPECT_TRUE(fs::is_regular_file(places.back())) << places.back();
  EXPECT_EQ(places.back().filename(), "QUORIX.HLP");
}

}  // namespace
}  // namespace quorix
