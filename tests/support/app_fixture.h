// An App on a fresh temporary folder, its data opened (created), a fixed clock, and the stop prompt recorded
// instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "book/state/open_files.h"
#include "shell/app.h"
#include "support/screen_shots.h"
#include "support/temp_dir.h"

namespace quorix::test {

class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { CLOSE_FILES(*app); }

  void start() {
    if (app) CLOSE_FILES(*app);
    app = std::make_unique<App>(dir.path(), term);
    book = app.get();
    app->clock = [] { return make_date(2026, 12, 20); };
    app->stop = [this](const std::string& m) { stops.push_back(m); };
    open_data(*app);
  }

  TempDir dir;
  ShotTerminal term;  // keeps the screen as it stood at each key read
  std::unique_ptr<App> app;
  Book* book = nullptr;  // the App's book, for fixtures shared with the book's tests
  std::vector<std::string> stops;
};

}  // namespace quorix::test
