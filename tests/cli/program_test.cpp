// The built program run as a child process with no terminal at all: its exit codes and where it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "book/book.h"
#include "book/open_files.h"
#include "support/temp_dir.h"

namespace quorix::test {
namespace {

struct Exited {
  int code = -1;
  std::string out, err;
};

Exited run_program(const std::vector<std::string>& args, const TempDir& logs) {
  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(QUORIX_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(QUORIX_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  Exited e;
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.out = read_file(logs / "out");
  e.err = read_file(logs / "err");
  return e;
}

class Program : public ::testing::Test {
 protected:
  Exited run(std::vector<std::string> args) {
    args.push_back("--data");
    args.push_back(dir.path().string());
    return run_program(args, logs);
  }
  TempDir dir, logs;
};

TEST_F(Program, HelpAndVersionNeedNoFolder) {
  const Exited version = run_program({"--version"}, logs);
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, std::string("QUORIX version") + kProgramVersion + "\n");
  const Exited help = run_program({"--help"}, logs);
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.out.find("preview-sale"), std::string::npos);
  EXPECT_EQ(run_program({"import", "--help"}, logs).code, 0);
}

TEST_F(Program, AWrongCommandLineExitsWithTwoOnStandardError) {
  const Exited unknown = run({"reprot"});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("unknown command \"reprot\""), std::string::npos);
  EXPECT_TRUE(unknown.out.empty());
  EXPECT_EQ(run({"report"}).code, 2);
  EXPECT_EQ(run({"check", "--fast"}).code, 2);
  EXPECT_EQ(run({"import"}).code, 2);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "a wrong command line touched the folder";
}

TEST_F(Program, AnImportRunsWithoutATerminalAndABadOneExitsWithOne) {
  write_file(logs / "good.csv", "kind,name\nbroker,Main Street\n");
  const Exited good = run({"import", (logs / "good.csv").string()});
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_NE(good.out.find("Written:    1 (broker 1)"), std::string::npos) << good.out;
  write_file(logs / "bad.csv", "kind,name\nbroker,Main Street\n");
  const Exited bad = run({"import", (logs / "bad.csv").string()});
  EXPECT_EQ(bad.code, 1);
  EXPECT_NE(bad.err.find("line 2, column name: Creates duplicate key"), std::string::npos) << bad.err;
  EXPECT_EQ(run({"check"}).code, 0);
  EXPECT_EQ(run({"import", (logs / "missing.csv").string()}).code, 1);
}

TEST_F(Program, ASecondCopyOnTheSameFolderIsRefused) {
  Book held(dir.path());
  open_data(held);
  const Exited e = run({"check"});
  CLOSE_FILES(held);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.err.find("another copy of QUORIX is using"), std::string::npos) << e.err;
}

}  // namespace
}  // namespace quorix::test
