// Six data files opened (created when missing) in a temporary folder, with their record buffers.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "data/data_files.h"
#include "support/temp_dir.h"

namespace quorix::test {

using Buffers = RecordBufferSet;

class DataFixture : public ::testing::Test {
 protected:
  void SetUp() override { reopen(); }
  void reopen() {
    files.reset();
    files = std::make_unique<DataFiles>(dir.path(), buf.refs());
    OpenStatus st = open_or_create_all(*files);
    ASSERT_EQ(st.result, OpenResult::kOpened) << st.error;
  }

  TempDir dir;
  Buffers buf;
  std::unique_ptr<DataFiles> files;
};

}  // namespace quorix::test
