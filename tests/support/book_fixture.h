// A book on a fresh temporary folder, its data opened (created), a fixed clock, and every stop recorded.
// No terminal: what the bookkeeping does is tested without a screen.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "book/state/book.h"
#include "book/state/open_files.h"
#include "support/temp_dir.h"

namespace quorix::test {

inline Date fixed_today() {
  return make_date(2026, 12, 20);
}

class BookFixture : public ::testing::Test {
 protected:
  void SetUp() override { start(); }
  void TearDown() override { CLOSE_FILES(*book); }

  void start() {
    if (book) CLOSE_FILES(*book);
    book = std::make_unique<Book>(dir.path());
    book->clock = fixed_today;
    book->stop = [this](const std::string& m) { stops.push_back(m); };
    open_data(*book);
  }

  TempDir dir;
  std::unique_ptr<Book> book;
  std::vector<std::string> stops;
};

}  // namespace quorix::test
