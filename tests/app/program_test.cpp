// The built program as a child process: started without a terminal, and losing its terminal while it runs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "data/data_files.h"
#include "support/temp_dir.h"

namespace quorix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Ended {
  bool in_time = false;
  int status = 0;  // as waitpid gives it
};

// Waits up to `limit` for the child; one still running then is killed.
Ended wait_for_end(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  Ended e;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &e.status, WNOHANG) == pid) {
      e.in_time = true;
      return e;
    }
    std::this_thread::sleep_for(20ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &e.status, 0);
  return e;
}

// Starts the program in `dir` with the given standard input and output and its stderr in `err`; a folder
// to be gone is removed once the program is in it. `term` is TERM (none: unset).
pid_t start(const fs::path& dir, int in, int out, const fs::path& err, bool remove_dir = false,
            const char* term = "xterm") {
  const pid_t pid = fork();
  if (pid == 0) {
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (e < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(e, 2) < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (remove_dir && rmdir(dir.c_str()) != 0) _exit(127);
    term ? setenv("TERM", term, 1) : unsetenv("TERM");
    execl(QUORIX_BIN, QUORIX_BIN, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

TEST(Program, WithoutATerminalSaysSoAndTouchesNothing) {
  test::TempDir dir, logs;
  const int null = open("/dev/null", O_RDWR);
  ASSERT_GE(null, 0);
  const pid_t pid = start(dir.path(), null, null, logs / "err");
  close(null);
  const Ended e = wait_for_end(pid, 5s);
  ASSERT_TRUE(e.in_time) << "the program kept running without a terminal";
  ASSERT_TRUE(WIFEXITED(e.status));
  EXPECT_EQ(WEXITSTATUS(e.status), 1);
  EXPECT_NE(test::read_file(logs / "err").find("run it in a terminal"), std::string::npos);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

// A terminal of 80 x 25 whose other end only this test holds.
void open_terminal(int& master, int& slave) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
}

TEST(Program, RemovedFolderSaysSoInsteadOfCrashing) {
  test::TempDir logs;
  fs::create_directory(logs / "gone");
  int master = -1, slave = -1;
  open_terminal(master, slave);
  const pid_t pid = start(logs / "gone", slave, slave, logs / "err", true);
  close(slave);
  const Ended e = wait_for_end(pid, 5s);
  ASSERT_TRUE(e.in_time);
  ASSERT_TRUE(WIFEXITED(e.status)) << "ended by signal " << WTERMSIG(e.status);
  EXPECT_EQ(WEXITSTATUS(e.status), 1);
  EXPECT_NE(test::read_file(logs / "err").find("the current folder: it is gone"), std::string::npos)
      << test::read_file(logs / "err");
  close(master);
}

// A terminal that cannot place the cursor would get the title as lines of text and a wait for a key.
TEST(Program, ATerminalThatCannotPlaceTheCursorIsRefusedAtStart) {
  const struct {
    const char* term;
    const char* says;
  } cases[] = {
      {"dumb", "the terminal TERM=dumb cannot place the cursor"},
      {"no-such-terminal", "TERM=no-such-terminal is not in the terminal database"},
      {nullptr, "TERM is not set"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "unset");
    test::TempDir dir, logs;
    int master = -1, slave = -1;
    open_terminal(master, slave);
    const pid_t pid = start(dir.path(), slave, slave, logs / "err", false, c.term);
    close(slave);
    const Ended e = wait_for_end(pid, 5s);
    close(master);
    ASSERT_TRUE(e.in_time) << "the program waited on a terminal it cannot drive";
    ASSERT_TRUE(WIFEXITED(e.status));
    EXPECT_EQ(WEXITSTATUS(e.status), 1);
    const std::string err = test::read_file(logs / "err");
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
    EXPECT_NE(err.find("full-screen program"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(dir.path())) << "files were created";
  }
}

// Reads what the program draws until `text` shows or `limit` passes.
bool drawn(int master, const std::string& text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string seen;
  fcntl(master, F_SETFL, O_NONBLOCK);
  while (std::chrono::steady_clock::now() < deadline) {
    char buf[4096];
    const ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) {
      seen.append(buf, static_cast<size_t>(n));
      if (seen.find(text) != std::string::npos) return true;
    } else {
      std::this_thread::sleep_for(20ms);
    }
  }
  return false;
}

TEST(Program, TerminalClosedWhileWaitingForAKeyEndsCleanly) {
  test::TempDir dir, logs;
  int master = -1, slave = -1;
  open_terminal(master, slave);
  const pid_t pid = start(dir.path(), slave, slave, logs / "err");
  close(slave);
  ASSERT_TRUE(drawn(master, "Begin", 10s)) << "the title screen never showed";
  close(master);  // the terminal goes away: every read of it ends
  const Ended e = wait_for_end(pid, 5s);
  ASSERT_TRUE(e.in_time) << "the program kept running after its terminal closed";
  ASSERT_TRUE(WIFEXITED(e.status)) << "status " << e.status;
  EXPECT_EQ(WEXITSTATUS(e.status), 0);
  EXPECT_FALSE(folder_in_use(dir.path())) << "the folder is still locked";
}

// Whatever the program still wrote before it ended.
std::string rest_of_output(int master) {
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(master, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  return out;
}

TEST(Program, EverySignalThatEndsItGivesTheTerminalBack) {
  const struct {
    int sig;
    const char* name;
  } cases[] = {{SIGTERM, "TERM"}, {SIGQUIT, "QUIT"}, {SIGUSR1, "USR1"},  {SIGUSR2, "USR2"},
               {SIGALRM, "ALRM"}, {SIGPIPE, "PIPE"}, {SIGINT, "INT"},    {SIGVTALRM, "VTALRM"},
               {SIGXCPU, "XCPU"}, {SIGXFSZ, "XFSZ"}, {SIGRTMIN, "RTMIN"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir, logs;
    int master = -1, slave = -1;
    open_terminal(master, slave);
    termios before{};
    ASSERT_EQ(tcgetattr(master, &before), 0);
    const pid_t pid = start(dir.path(), slave, slave, logs / "err");
    ASSERT_TRUE(drawn(master, "Begin", 10s)) << "the title screen never showed";
    kill(pid, c.sig);
    const Ended e = wait_for_end(pid, 5s);
    ASSERT_TRUE(e.in_time);
    EXPECT_TRUE(WIFSIGNALED(e.status) && WTERMSIG(e.status) == c.sig) << "status " << e.status;
    const std::string out = rest_of_output(master);
    EXPECT_NE(out.find("\033[?1049l"), std::string::npos) << "still in the alternate screen";
    EXPECT_NE(out.find("\033[?25h"), std::string::npos) << "the cursor is still hidden";
    termios after{};
    ASSERT_EQ(tcgetattr(master, &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO | ISIG), before.c_lflag & (ICANON | ECHO | ISIG))
        << "the terminal is still raw";
    close(slave);
    close(master);
  }
}

}  // namespace
}  // namespace quorix
