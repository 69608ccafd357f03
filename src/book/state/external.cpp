/*
 * Starts another program, waits for it and turns the way it ended into a CommandResult, which
 * command_failure words for the user. A shell command takes the same path, with /bin/sh as the
 * program. with_files_closed starts nothing itself: it brackets whatever body it is given between
 * closing the data and opening it again.
 */
#include "book/state/external.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <system_error>

#include "book/reports/report_printer.h"
#include "book/state/open_files.h"

extern char** environ;

namespace quorix {

namespace {

// SIGINT and SIGQUIT ignored for as long as the object lives, as system(3) does while it waits.
class IgnoreKeyboardSignals {
 public:
  // The previous handlers are saved here and put back by the destructor, so each way out of
  // run_program restores them.
  IgnoreKeyboardSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &int_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoreKeyboardSignals() {
    sigaction(SIGINT, &int_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  // A copy would restore the saved handlers a second time, perhaps too late.
  IgnoreKeyboardSignals(const IgnoreKeyboardSignals&) = delete;
  IgnoreKeyboardSignals& operator=(const IgnoreKeyboardSignals&) = delete;

 private:
  struct sigaction int_ {};
  struct sigaction quit_ {};
};

}  // namespace

CommandResult run_program(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  CommandResult r;
  if (argv.empty()) {
    r.start_error = EINVAL;
    return r;
  }
  std::vector<char*> args;
  // The spawn call wants char* but does not write to the strings; the pointers stay valid because
  // argv outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  IgnoreKeyboardSignals ignoring;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // Ignored signals stay ignored across exec, so without this set the child would inherit the
  // SIG_IGN just installed and Ctrl-C would not end it.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  // The empty mask keeps signals blocked in this program from being blocked in the child.
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &none);
  // Without these flags the set and the mask above have no effect.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Changes the folder in the child only; an empty dir leaves it in this program's current folder.
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  // The error number is the return value; errno is not used here.
  const int err = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (err != 0) {
    r.start_error = err;
    return r;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    // EINTR only means a signal interrupted the wait, so it waits again.
    if (errno != EINTR) {
      r.start_error = errno;
      return r;
    }
  }
  if (WIFEXITED(status)) {
    r.exited = true;
    r.status = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    r.signal = WTERMSIG(status);
  }
  return r;
}

// An unknown command still starts the shell, so it shows as exit status 127, not as a start_error.
CommandResult run_shell_command(const std::string& command, const std::filesystem::path& dir) {
  return run_program({"/bin/sh", "-c", command}, dir);
}

Outside real_outside() {
  return Outside{run_program, run_shell_command, spool_text};
}

// An empty SHELL counts as unset.
std::string user_shell() {
  const char* shell = std::getenv("SHELL");
  return shell != nullptr && *shell != '\0' ? shell : "/bin/sh";
}

std::string command_failure(const CommandResult& r, const std::string& what) {
  if (r.start_error != 0) {
    std::string m = "Cannot start ";
    m += what;
    m += ": ";
    m += std::system_category().message(r.start_error);
    return m;
  }
  std::string m = what;
  // Here `what` opens the sentence and gets a capital; the cast is needed because toupper is
  // undefined for negative char values.
  if (!m.empty()) m[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(m[0])));
  if (r.exited && r.status == 0) {
    return "";
  } else if (r.exited && r.status == 127) {
    m += " was not found (exit status 127)";  // the shell's own answer for an unknown command
  } else if (r.exited && r.status == 126) {
    m += " could not be run (exit status 126)";
  } else if (r.exited) {
    m += " failed (exit status ";
    m += std::to_string(r.status);
    m += ")";
  } else {
    m += " was ended by signal ";
    m += std::to_string(r.signal);
  }
  return m;
}

// body() must not call book.data(), since the files pointer is null meanwhile. open_data does not
// refill the code tables, so they are still empty on return.
std::string with_files_closed(Book& book, const std::function<void()>& body, const StatusLine& status) {
  book.codes.sec_types.clear();
  book.codes.sell_methods.clear();
  book.codes.dis_types.clear();
  CLOSE_FILES(book);
  try {
    body();
  } catch (...) {
    // The data is opened again before the exception travels on, so code that catches it does not
    // find the files closed; the version is dropped.
    open_data(book, status);
    throw;
  }
  return open_data(book, status);
}

}  // namespace quorix
