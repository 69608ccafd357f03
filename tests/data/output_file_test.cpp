#include "data/output_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "support/as_other_user.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

size_t entries(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {}));
}

TEST(OutputFile, ALinkIsFollowedToTheFileItLeadsTo) {
  TempDir dir;
  fs::create_directory(dir / "real");
  write_file(dir / "real" / "out.txt", "old");
  fs::create_symlink("real/out.txt", dir / "first");  // relative to the link's own folder
  fs::create_symlink(dir / "first", dir / "second");
  EXPECT_EQ(output_target(dir / "second"), dir / "real/out.txt");
  EXPECT_EQ(output_target(dir / "plain.txt"), dir / "plain.txt");

  EXPECT_EQ(replace_file(output_target(dir / "second"), "new ", "text"), "");
  EXPECT_EQ(read_file(dir / "real" / "out.txt"), "new text");
  EXPECT_TRUE(fs::is_symlink(dir / "second"));
  EXPECT_TRUE(fs::is_symlink(dir / "first"));
  EXPECT_EQ(entries(dir / "real"), 1u);  // no temporary left beside it
}

// A FIFO, a device or a folder is refused before anything opens it; so are a missing folder and what may not
// be written.
TEST(OutputFile, WhatCannotBeWrittenAtOnceIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  write_file(dir / "file.txt", "x");
  EXPECT_EQ(output_unusable(dir / "file.txt"), "");
  EXPECT_EQ(output_unusable(dir / "new.txt"), "");
  EXPECT_EQ(output_unusable(dir / "folder"), "Is a directory");
  EXPECT_EQ(output_unusable(dir / "fifo"), "not a regular file");
  EXPECT_EQ(output_unusable("/dev/null"), "not a regular file");
  EXPECT_EQ(output_unusable(dir / "nodir" / "new.txt"), "No such file or directory");
  EXPECT_EQ(output_unusable(dir / "file.txt" / "new.txt"), "Not a directory");

  std::string text = "left";
  EXPECT_EQ(read_whole_file(dir / "fifo", text), "not a regular file");  // without waiting for a writer
  EXPECT_EQ(text, "");
  EXPECT_EQ(read_whole_file(dir / "folder", text), "Is a directory");
  EXPECT_EQ(read_whole_file(dir / "file.txt", text), "");
  EXPECT_EQ(text, "x");

  // The folder as root made it: an ordinary user may write neither in it nor the file.
  ::chmod((dir / "file.txt").c_str(), 0644);
  const std::string as_user = test::run_as_ordinary_user(
      [&] { return output_unusable(dir / "file.txt") + "|" + output_unusable(dir / "new.txt"); });
  if (test::is_root()) {
    EXPECT_EQ(as_user, "Permission denied|Permission denied");
  }
}

// A write that fails (here the file-size limit, as a full disk would) says why and leaves the old text
// whole, with no temporary left.
TEST(OutputFile, AFailedWriteKeepsTheOldText) {
  TempDir dir;
  write_file(dir / "out.txt", "old text");
  ::chmod((dir / "out.txt").c_str(), 0640);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{1000, 1000};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const std::string why = replace_file(dir / "out.txt", "", std::string(5000, 'x'));
    (void)!::write(fds[1], why.data(), why.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string why;
  char buf[256];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) why.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(why, "File too large");
  EXPECT_EQ(read_file(dir / "out.txt"), "old text");
  EXPECT_EQ(entries(dir.path()), 1u);

  EXPECT_EQ(replace_file(dir / "out.txt", "", "new"), "");
  EXPECT_EQ(read_file(dir / "out.txt"), "new");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "out.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file's permissions kept
}

}  // namespace
}  // namespace quorix
