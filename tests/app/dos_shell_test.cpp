/*
 * Runs the shell and backup commands with real child processes: SHELL points to a small script or
 * a missing file, and the backup command is a short line of shell. Keys have to be pushed before
 * DOS_SHELL or BACK_UP is called, since reading an empty script throws. What happened is then read
 * from the hand-over counts, the saved screen shots, the files left in the test's folder and the
 * state of the app.
 */
#include "app/dos_shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/app_fixture.h"
#include "support/key_script.h"
#include "ui/window.h"

namespace quorix {
namespace {

using namespace test::keys;

class DosShell : public test::AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    const char* shell = std::getenv("SHELL");
    // Copied into a string because setenv may invalidate the pointer getenv gave; an empty
    // optional means SHELL was not set at all.
    saved_shell_ = shell ? std::optional<std::string>(shell) : std::nullopt;
  }
  void TearDown() override {
    // The environment belongs to the whole test process, so a changed SHELL would reach the tests
    // that run after this one.
    saved_shell_ ? setenv("SHELL", saved_shell_->c_str(), 1) : unsetenv("SHELL");
    AppFixture::TearDown();
  }
  // A stand-in for the user's shell: a script that notes what it found and ends.
  void stand_in_shell(const std::string& body) {
    const auto path = dir / "stand-in-shell";
    test::write_file(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0755);
    setenv("SHELL", path.c_str(), 1);
  }
  // Searches the saved shots and not the present grid, so a message that has since closed still
  // counts. Rows are joined by '\n', so the text must stand on one row.
  bool shown(const std::string& text) const {
    for (const VirtualTerminal& shot : term.shots)
      if (shot.dump().find(text) != std::string::npos) return true;
    return false;
  }
  void add_security(const char* symbol) {
    app->SEC = SecRec{};
    app->SEC.SYMBOL = symbol;
    app->SEC.TYPE = "STK";
    app->SEC.SELL_METHOD = "FIFO";
    ASSERT_EQ(app->data().sec.add(), Rc::kOk);
  }
  std::optional<std::string> saved_shell_;
};

TEST_F(DosShell, TheShellRunsWithTheTerminalHandedOverAndEverythingIsSetUpAgain) {
  stand_in_shell("pwd > shell.ran");
  // The codes and the date are spoilt first, so the right values below can only come from the
  // set-up done after the shell ends.
  app->codes.sec_types.clear();
  app->work_date = 1;
  Window menu(app->ui.screen(), WindowShape{5, 20, 3, 3}, Colour{7, 1});
  app->ui.screen().flush(term);
  const std::string before = term.dump();
  DOS_SHELL(*app);
  // The script writes to a relative name and prints its folder, so this one check shows that the
  // shell started in the data folder.
  EXPECT_EQ(test::read_file(dir / "shell.ran"), dir.path().string() + "\n");
  EXPECT_EQ(term.suspends(), 1);
  EXPECT_EQ(term.resumes(), 1);
  EXPECT_NE(app->files, nullptr);
  EXPECT_EQ(app->codes.sec_types.size(), 58u);
  EXPECT_EQ(app->work_date, make_date(2026, 12, 20));
  app->ui.screen().flush(term);
  EXPECT_EQ(term.dump(), before);
  EXPECT_TRUE(stops.empty());
}

TEST_F(DosShell, AShellThatCannotStartSaysSo) {
  // A path with no file behind it; the message names only its last part.
  setenv("SHELL", (dir / "nosh").c_str(), 1);
  term.push(kEnter);  // ends the message
  DOS_SHELL(*app);
  EXPECT_TRUE(shown("Cannot start the shell nosh: No such file or directory"));
  EXPECT_NE(app->files, nullptr);
}

TEST_F(DosShell, AnEmptyBackupCommandRunsNothing) {
  app->settings.backup_cmd = "   ";
  term.push(kEnter);
  BACK_UP(*app);
  EXPECT_TRUE(shown(kNoBackupCommand));
  EXPECT_EQ(term.suspends(), 0);
  EXPECT_NE(app->files, nullptr);
}

TEST_F(DosShell, ABackupAnsweredNoRunsNothing) {
  app->settings.backup_cmd = "touch ran";
  // The question is asked whatever the confirmation settings say.
  app->settings.confirm_add = app->settings.confirm_update = app->settings.confirm_delete = false;
  term.push(Key::character(U'N'));
  BACK_UP(*app);
  ASSERT_EQ(term.shots.size(), 1u);
  // The question shows what would run.
  const std::string asked = term.shots[0].dump();
  EXPECT_NE(asked.find("Backup Command: touch ran"), std::string::npos) << asked;
  EXPECT_NE(asked.find("Execute Backup Command ?    Y N"), std::string::npos) << asked;
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
  EXPECT_EQ(term.suspends(), 0);
  EXPECT_NE(app->files, nullptr);
}

// A command from a SETTINGS.DAT that no settings form wrote cannot be shown as it would run: refused.
TEST_F(DosShell, ABackupCommandWithAControlCharacterIsRefusedUnasked) {
  // ESC [8m asks a terminal for concealed text, so a question showing this command raw could hide
  // the second touch.
  app->settings.backup_cmd = "touch ran\x1B[8m; touch hidden";
  term.push(kEnter);  // ends the message
  BACK_UP(*app);
  EXPECT_TRUE(shown("Backup Command holds the control character \\x1B"));
  EXPECT_FALSE(shown("Execute Backup Command"));
  EXPECT_FALSE(std::filesystem::exists(dir / "ran"));
  EXPECT_FALSE(std::filesystem::exists(dir / "hidden"));
  EXPECT_EQ(term.suspends(), 0);
}

// A backup with cp into a folder, then a restore of those copies: the program works on the restored files
// and the restored settings.
TEST_F(DosShell, ABackupThatRestoresOlderCopiesIsWhatTheProgramWorksOn) {
  add_security("OLD");
  app->settings.backup_cmd = "mkdir -p saved && cp *.DAT saved/";
  // Written before the backup, so the copy in saved/ holds this command and the last checks can
  // find it again.
  ASSERT_EQ(save_settings(dir.path(), app->settings), "");
  term.push(Key::character(U'Y'));
  BACK_UP(*app);
  EXPECT_TRUE(std::filesystem::exists(dir / "saved" / "SECURITY.DAT"));
  EXPECT_EQ(term.suspends(), 1);
  EXPECT_EQ(term.resumes(), 1);

  add_security("NEW");
  // For saved/SECURITY.DAT, ${f#saved/} gives SECURITY.DAT. The mv puts a new file under that name
  // instead of writing into the old one, so a handle kept open across the backup would still see
  // the old records.
  app->settings.backup_cmd = "for f in saved/*.DAT;do cp \"$f\" t&&mv t \"${f#saved/}\";done";
  app->settings.hold_days = 100;  // in memory only: the restored file says 365
  term.push(Key::character(U'Y'));
  BACK_UP(*app);
  app->SEC.SYMBOL = "NEW";
  // NEW was added after the copies were made, so finding it would mean the program still works on
  // the files from before the restore.
  EXPECT_EQ(app->data().sec.get_by_key(), Rc::kNotFound);
  app->SEC.SYMBOL = "OLD";
  EXPECT_EQ(app->data().sec.get_by_key(), Rc::kOk);
  EXPECT_EQ(app->settings.hold_days, 365);
  EXPECT_EQ(app->settings.backup_cmd, Str<60>("mkdir -p saved && cp *.DAT saved/"));
  EXPECT_TRUE(stops.empty());
}

TEST_F(DosShell, AFailingBackupSaysHowItEnded) {
  const struct {
    const char* command;
    const char* told;
  } cases[] = {
      {"exit 4", "The Backup Command failed (exit status 4)"},
      {"QUORIXBU A 2>/dev/null", "The Backup Command was not found (exit status 127)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    app->settings.backup_cmd = c.command;
    // Y answers the question and ENTER ends the message; the check that no keys are left proves
    // that both were asked for.
    term.push({Key::character(U'Y'), kEnter});
    BACK_UP(*app);
    EXPECT_TRUE(shown(c.told));
    EXPECT_EQ(term.keys_left(), 0u);
    EXPECT_NE(app->files, nullptr);
  }
}

}  // namespace
}  // namespace quorix
