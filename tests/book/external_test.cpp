/*
 * Runs real commands in the fixture's data folder and checks how their end is reported, which
 * shell is picked for the user, and that the book can let go of its files while a command replaces
 * them. A CommandResult from run_shell_command or run_program goes to command_failure, which words
 * it for the user and gives an empty text on success. with_files_closed closes the files, runs its
 * body and opens them again.
 */
#include "book/state/external.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "book/state/types.h"
#include "support/book_fixture.h"

namespace quorix {
namespace {

using test::read_file;
using test::write_file;

class External : public test::BookFixture {
 protected:
  void add_security(const char* symbol) {
    book->SEC = SecRec{};
    book->SEC.SYMBOL = symbol;
    book->SEC.TYPE = "STK";
    book->SEC.SELL_METHOD = "FIFO";
    ASSERT_EQ(book->data().sec.add(), Rc::kOk);
  }
  // Starts from the first record on each call, so it can be repeated after the files were
  // reopened. It moves the file's current position.
  int securities() {
    int n = 0;
    book->data().sec.set_start();
    while (book->data().sec.next() == Rc::kOk) ++n;
    return n;
  }
};

TEST_F(External, HowACommandEndedIsToldToTheUser) {
  struct Case {
    const char* command;
    bool exited;
    int status;
    const char* told;
  };
  // When exited is true, status is the exit status; otherwise it is the signal number, 15 for the
  // shell that kills itself. Status 127 is the shell's own "not found" and gets its own wording.
  const Case cases[] = {
      {"true", true, 0, ""},
      {"exit 3", true, 3, "The Backup Command failed (exit status 3)"},
      {"no_such_command_quorix_test 2>/dev/null", true, 127,
       "The Backup Command was not found (exit status 127)"},
      {"kill -TERM $$", false, 0, "The Backup Command was ended by signal 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const CommandResult r = run_shell_command(c.command, dir.path());
    // Even the unknown command has no start error, because the shell itself did start.
    EXPECT_EQ(r.start_error, 0);
    EXPECT_EQ(r.exited, c.exited);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(command_failure(r, "the Backup Command"), c.told);
  }
}

TEST_F(External, AProgramThatCannotStartIsNamed) {
  // No shell stands between here, so a missing program shows as an errno in start_error instead of
  // status 127.
  const CommandResult r = run_program({(dir / "missing-shell").string()}, dir.path());
  EXPECT_EQ(r.start_error, ENOENT);
  EXPECT_EQ(command_failure(r, "the shell sh"), "Cannot start the shell sh: No such file or directory");
}

TEST_F(External, TheCommandRunsInTheDataFolderAsTyped) {
  // The text reaches the shell unchanged: quotes, globs and redirections are the shell's.
  const CommandResult r =
      run_shell_command("printf '%s' \"a  b\" > 'out file'; ls *.DAT | wc -l > n", dir.path());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(read_file(dir / "out file"), "a  b");
  EXPECT_EQ(read_file(dir / "n"), "7\n");  // the six data files and SETTINGS.DAT
}

TEST_F(External, TheUserShellIsShellElseBinSh) {
  const char* saved = std::getenv("SHELL");
  // Copied because the setenv calls below may invalidate the pointer from getenv.
  const std::string keep = saved ? saved : "";
  setenv("SHELL", "/bin/zsh", 1);
  EXPECT_EQ(user_shell(), "/bin/zsh");
  // An empty SHELL counts as not set.
  setenv("SHELL", "", 1);
  EXPECT_EQ(user_shell(), "/bin/sh");
  unsetenv("SHELL");
  EXPECT_EQ(user_shell(), "/bin/sh");
  if (saved) setenv("SHELL", keep.c_str(), 1);
}

// While body() runs nothing is open: the files may be copied away and older copies put back, and afterwards
// the book works on what was put back, settings included.
TEST_F(External, FilesClosedWhileTheBodyRunsAndRestoredCopiesAreUsed) {
  add_security("OLD");
  BLD_SEC_TYPE(*book);
  ASSERT_FALSE(book->codes.sec_types.empty());
  // The codes loaded in memory are dropped along with the files, so nothing read before the body
  // outlives it.
  with_files_closed(*book, [&] {
    EXPECT_EQ(book->files, nullptr);
    EXPECT_TRUE(book->codes.sec_types.empty());
    EXPECT_EQ(run_shell_command("mkdir kept && cp *.DAT kept/", dir.path()).status, 0);
  });
  ASSERT_NE(book->files, nullptr);
  add_security("NEW");
  book->settings.hold_days = 100;
  // Puts 100 on disk as well, so the 365 expected at the end can only come from the restored
  // SETTINGS.DAT.
  ASSERT_EQ(save_settings(dir.path(), book->settings), "");
  ASSERT_EQ(securities(), 2);

  with_files_closed(*book, [&] {
    // Replaced, not written through: a file still open would keep the old contents in use.
    EXPECT_EQ(run_shell_command("for f in kept/*.DAT; do cp \"$f\" x.tmp && mv x.tmp \"${f#kept/}\"; done",
                                dir.path())
                  .status,
              0);
  });
  // NEW was added after the copy was made, so only OLD is left.
  EXPECT_EQ(securities(), 1);
  book->SEC.SYMBOL = "OLD";
  EXPECT_EQ(book->data().sec.get_by_key(), Rc::kOk);
  EXPECT_EQ(book->settings.hold_days, 365);
  EXPECT_TRUE(stops.empty()) << stops.front();
}

}  // namespace
}  // namespace quorix
