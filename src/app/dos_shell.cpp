#include "app/dos_shell.h"

#include <filesystem>
#include <string>

#include "app/setup.h"
#include "app/upgrade.h"
#include "book/state/checks.h"
#include "book/state/external.h"
#include "shell/prompts.h"
#include "ui/window.h"

namespace quorix {

namespace {

// The terminal is with the child for exactly as long as this lives, whatever ends the scope.
class HandOver {
 public:
  explicit HandOver(Ui& ui) : ui_(ui) {
    ui_.screen().flush(ui_.terminal());
    ui_.terminal().suspend();
  }
  ~HandOver() {
    ui_.terminal().resume();
    ui_.screen().invalidate();
  }
  HandOver(const HandOver&) = delete;
  HandOver& operator=(const HandOver&) = delete;

 private:
  Ui& ui_;
};

// The question, under a window that shows what will run: the command comes from SETTINGS.DAT, which the
// settings form may never have shown.
bool confirm_backup(App& app, const std::string& command) {
  Window shown(app.ui.screen(), WindowShape{.rows = 3, .cols = 80, .top = 20, .left = 1},
               app.ui.colours(WinKind::kForms, Subject::kOther));
  shown.put_text(2, 3, std::string(kBackupField) + ": " + command);
  return GET_CONFIRM(app, -1, kBackupQuestion);
}

}  // namespace

void run_outside(App& app, const std::function<void()>& body) {
  Screen& screen = app.ui.screen();
  constexpr Colour kWhiteOnBlack{7, 0};
  screen.set_colour(kWhiteOnBlack);
  {
    Window blank(screen, WindowShape{25, 80, 1, 1, false}, kWhiteOnBlack);
    const std::string previous = with_files_closed(
        app,
        [&] {
          HandOver handed(app.ui);
          body();
        },
        [&app](const std::string& text) { SHOW_STATUS(app, text); });
    app.ui.set_colour_table(app.settings.colours);
    upgrade_step(app, previous);
    INV_SETUP(app);
  }
  screen.set_default_colour();
}

void DOS_SHELL(App& app) {
  const std::string shell = user_shell();
  CommandResult result;
  run_outside(app, [&] { result = app.outside.program({shell}, app.dir); });
  // How the shell's last command ended is the user's business; only a shell that never started is news.
  if (result.start_error != 0)
    SHOW_ERROR(app, command_failure(result, "the shell " + std::filesystem::path(shell).filename().string()));
}

void BACK_UP(App& app) {
  const std::string command = app.settings.backup_cmd.str();  // without its trailing blanks
  if (command.empty()) {
    SHOW_ERROR(app, kNoBackupCommand);
    return;
  }
  // A command that no settings form could have typed cannot be shown as it would run.
  if (const Verdict odd = check_entry_text(kBackupField, command, decltype(Settings::backup_cmd)::kWidth)) {
    SHOW_ERROR(app, std::string(kBackupField) + " " + odd->message);
    return;
  }
  if (!confirm_backup(app, command)) return;
  CommandResult result;
  run_outside(app, [&] { result = app.outside.shell_command(command, app.dir); });
  if (std::string failure = command_failure(result, "the Backup Command"); !failure.empty()) {
    SHOW_ERROR(app, failure);
  }
}

}  // namespace quorix
