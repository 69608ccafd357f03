// --output of export and report: never one of the data folder's own files, never what could block or cannot
// be written, and always replaced whole.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_fixture.h"
#include "data/settings.h"
#include "support/as_other_user.h"

namespace quorix::test {
namespace {

namespace fs = std::filesystem;

class Output : public CliFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(import_text(with_header(kBrokerAndStock) + "buy,ACME,2024-01-05,10,20.50,,5,,,,,,,,,,,,,\n"
                                                         "price,ACME,2024-02-01,,21.00,,,,,,,,,,,,,,,\n")
                  .code,
              0);
  }
  // Every file of the data folder with its bytes.
  std::map<std::string, std::string> folder() {
    std::map<std::string, std::string> bytes;
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path())) {
      bytes[e.path().filename().string()] = e.is_regular_file() ? read_file(e.path()) : "(not a file)";
    }
    return bytes;
  }
  void set_append(char append) {
    LoadedSettings s = load_settings(dir.path());
    s.settings.append_reports = append == 'Y';
    ASSERT_EQ(save_settings(dir.path(), s.settings), "");
  }
  // The two commands that write --output.
  static std::vector<std::vector<std::string>> commands(const fs::path& to) {
    return {{"export", "securities", "--output", to.string()}, {"report", "broker", "--output", to.string()}};
  }
};

// The folder's own files are refused by identity (another path, a link) and by name in the folder (those
// not there yet); nothing is written.
TEST_F(Output, TheFoldersOwnFilesAreRefused) {
  fs::create_symlink(dir / "OPEN.DAT", files / "link.csv");
  ASSERT_EQ(::link((dir / "SETTINGS.DAT").c_str(), (files / "hard.csv").c_str()), 0);
  fs::create_directory(dir / "sub");
  const fs::path own[] = {
      dir / "SECURITY.DAT", dir / "sub" / ".." / "OPEN.DAT", files / "link.csv", files / "hard.csv",
      dir / "QUORIX.TMP",   dir / "SECURITY.DAT-journal",    dir / "QUORIX.LCK"};
  const auto before = folder();
  for (const fs::path& to : own) {
    for (const auto& args : commands(to)) {
      const Ran r = run(args);
      EXPECT_EQ(r.code, 1) << args[0] << " " << to;
      EXPECT_EQ(r.err, "quorix: " + to.string() + " is one of the data folder's own files\n");
      EXPECT_EQ(r.out, "");
    }
  }
  EXPECT_EQ(folder(), before);
  EXPECT_TRUE(fs::is_symlink(files / "link.csv"));
}

// A folder, a FIFO, a device or a missing folder is refused at once, before the data folder is opened, with
// the reason; the report command does so whatever "Append Reports" says.
TEST_F(Output, WhatCannotBeWrittenIsRefusedWithItsReason) {
  fs::create_directory(files / "folder");
  ASSERT_EQ(::mkfifo((files / "fifo").c_str(), 0644), 0);
  const struct {
    fs::path to;
    const char* why;
  } cases[] = {
      {files / "folder", "Is a directory"},
      {files / "fifo", "not a regular file"},  // would wait for a reader for ever
      {"/dev/null", "not a regular file"},
      {files / "nodir" / "out.txt", "No such file or directory"},
  };
  for (char append : {'Y', 'N'}) {
    set_append(append);
    const auto before = folder();
    for (const auto& c : cases) {
      for (const auto& args : commands(c.to)) {
        const Ran r = run(args);
        EXPECT_EQ(r.code, 1) << args[0] << " " << c.to;
        EXPECT_EQ(r.err, "quorix " + args[0] + ": cannot write " + c.to.string() + ": " + c.why + "\n");
      }
    }
    EXPECT_EQ(folder(), before);
  }

  // A folder an ordinary user may not write in, and a file it may not write.
  write_file(files / "mine.txt", "kept");
  ::chmod((files / "mine.txt").c_str(), 0644);
  const std::string as_user = run_as_ordinary_user([&] {
    std::string out;
    for (const fs::path& to : {files / "new.txt", files / "mine.txt"}) out += run(commands(to)[1]).err;
    return out;
  });
  if (is_root()) {
    EXPECT_EQ(as_user, "quorix report: cannot write " + (files / "new.txt").string() +
                           ": Permission denied\nquorix report: cannot write " +
                           (files / "mine.txt").string() + ": Permission denied\n");
  }
  EXPECT_EQ(read_file(files / "mine.txt"), "kept");
}

// The text replaces the file whole: a link is followed and its file replaced; a write that fails (the file
// size limit, as a full disk) says why and leaves the old text.
TEST_F(Output, WrittenBesideAndRenamed) {
  write_file(files / "real.csv", "old text");
  fs::create_symlink("real.csv", files / "link.csv");
  const Ran shown = run({"export", "securities"});
  ASSERT_EQ(run({"export", "securities", "--output", (files / "link.csv").string()}).code, 0);
  EXPECT_EQ(read_file(files / "real.csv"), shown.out);
  EXPECT_TRUE(fs::is_symlink(files / "link.csv"));

  write_file(files / "real.csv", "old text");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit small{64, 64};  // below the report's length
    ::setrlimit(RLIMIT_FSIZE, &small);
    const Ran r = run({"report", "broker", "--output", (files / "link.csv").string()});
    const std::string said = std::to_string(r.code) + " " + r.err;
    (void)!::write(fds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(said, "1 quorix report: cannot write " + (files / "link.csv").string() + ": File too large\n");
  EXPECT_EQ(read_file(files / "real.csv"), "old text");
  EXPECT_EQ(std::distance(fs::directory_iterator(files.path()), {}), 3);  // no temporary left
}

}  // namespace
}  // namespace quorix::test
