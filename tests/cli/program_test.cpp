// The built program run as a child process with no terminal at all: its exit codes and where it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "book/state/book.h"
#include "book/state/open_files.h"
#include "support/temp_dir.h"

namespace quorix::test {
namespace {

// What one finished child left behind: its exit status and the full text of both output streams,
// copied out of the log files so that a later run may overwrite them.
struct Exited {
  int code = -1;  // -1: ended by a signal
  std::string out, err;
};

// `file_size_limit`: the child's ulimit -f, in bytes. A child still running after 30 s is ended by SIGALRM.
Exited run_program(const std::vector<std::string>& args, const TempDir& logs,
                   rlim_t file_size_limit = RLIM_INFINITY) {
  // From here to the exec the child only uses system calls and leaves by _exit, which skips the
  // exit handlers and the buffered test output inherited from the parent. Status 127 means that
  // the setup or the exec failed, so no test expects it.
  const pid_t pid = fork();
  if (pid == 0) {
    // Soft and hard limit are set alike, and only in the child, so the test process can still
    // write files of any length.
    const rlimit limit{file_size_limit, file_size_limit};
    if (file_size_limit != RLIM_INFINITY && setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    // A pending alarm survives execv, so it also ends a program that hangs; the parent then
    // reports code -1.
    alarm(30);
    const int in = open("/dev/null", O_RDONLY);
    // O_TRUNC empties the logs of the previous run, so each result holds the text of its own run
    // only.
    const int out = open((logs / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open((logs / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(QUORIX_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    // execv finds the end of the arguments by this null pointer. The other entries point into
    // `args`, which outlives the call.
    argv.push_back(nullptr);
    execv(QUORIX_BIN, argv.data());
    _exit(127);
  }
  int status = 0;
  // The logs are read only after the child has ended, when their text is complete.
  waitpid(pid, &status, 0);
  Exited e;
  e.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  e.out = read_file(logs / "out");
  e.err = read_file(logs / "err");
  return e;
}

class Program : public ::testing::Test {
 protected:
  Exited run(std::vector<std::string> args, rlim_t file_size_limit = RLIM_INFINITY) {
    // The folder goes last on each command line, so a test that passes its own --data gives the
    // option twice.
    args.push_back("--data");
    args.push_back(dir.path().string());
    return run_program(args, logs, file_size_limit);
  }
  // `dir` is the data folder and `logs` takes the captured output and the input files. Kept apart,
  // they let a test prove that `dir` was never touched by finding it empty.
  TempDir dir, logs;
};

TEST_F(Program, HelpAndVersionNeedNoFolder) {
  // run_program is called directly here because run() would add --data.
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
  const Exited twice = run({"check", "--data", logs.path().string()});
  EXPECT_EQ(twice.code, 2);
  EXPECT_NE(twice.err.find("--data given twice"), std::string::npos) << twice.err;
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

// What is no file to read ends the import with a message at once: a folder, a device, a FIFO no one writes.
TEST_F(Program, AnImportOfWhatIsNotAFileEndsWithAMessage) {
  // Opening a FIFO for reading normally blocks until a writer comes. A program that did so would
  // be ended by the alarm and give -1 instead of 1.
  ASSERT_EQ(mkfifo((logs / "fifo").c_str(), 0600), 0);
  const struct {
    std::string file;
    const char* message;
  } cases[] = {
      {logs.path().string(), "is a folder"},
      {"/dev/zero", "/dev/zero is not a regular file"},
      {(logs / "fifo").string(), "fifo is not a regular file"},
      {(logs / "missing.csv").string(), "cannot read"},
  };
  for (const auto& c : cases) {
    const Exited e = run({"import", c.file});
    EXPECT_EQ(e.code, 1) << c.file;
    EXPECT_NE(e.err.find(c.message), std::string::npos) << e.err;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the folder was opened";
}

// Past the file-size limit a write fails instead of the signal ending the program: the import says so and
// keeps nothing.
TEST_F(Program, AnImportPastTheFileSizeLimitSaysSoAndKeepsNothing) {
  write_file(logs / "stock.csv",
             "kind,symbol,name,type,method,broker,ira\nbroker,,Main,,,,\nsecurity,ACME,Acme,S,FIFO,Main,N\n");
  // Broker and security go in without a limit, so the limited run below has only the buys to add.
  ASSERT_EQ(run({"import", (logs / "stock.csv").string()}).code, 0);
  std::string buys = "kind,symbol,date,shares,price,notes\n";
  for (int i = 0; i < 4000; ++i) buys += "buy,ACME,2024-01-05,1,1,lot " + std::to_string(i) + "\n";
  write_file(logs / "buys.csv", buys);
  // 128 << 10 is 131072 bytes, and it binds every file the child writes.
  const Exited e = run({"import", (logs / "buys.csv").string()}, 128 << 10);
  EXPECT_EQ(e.code, 1) << e.err;
  EXPECT_NE(e.err.find("file-size limit"), std::string::npos) << e.err;
  EXPECT_NE(e.err.find("nothing was written"), std::string::npos) << e.err;
  // This run has no limit. One ACME row in it would mean that part of the failed import had
  // stayed.
  const Exited lots = run({"export", "open-lots"});
  EXPECT_EQ(lots.code, 0) << lots.err;
  EXPECT_EQ(lots.out.find("ACME"), std::string::npos) << "a lot was kept";
}

TEST_F(Program, ASecondCopyOnTheSameFolderIsRefused) {
  // The test process itself holds the folder open while the child, a separate process, tries it.
  // run() returns only after the child has ended, so closing afterwards cannot release the folder
  // too early.
  Book held(dir.path());
  open_data(held);
  const Exited e = run({"check"});
  CLOSE_FILES(held);
  EXPECT_EQ(e.code, 1);
  EXPECT_NE(e.err.find("another copy of QUORIX is using"), std::string::npos) << e.err;
}

}  // namespace
}  // namespace quorix::test
