// Runs a check as an ordinary user, so that file modes apply: as root, permissions are not enforced and a
// read-only folder would not be read-only. The check's text result comes back through a pipe.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace quorix::test {

inline bool is_root() {
  return ::geteuid() == 0;
}

// The uid/gid the check runs as when the tests run as root.
inline constexpr uid_t kNobody = 65534;

inline std::string run_as_ordinary_user(const std::function<std::string()>& check) {
  if (!is_root()) return check();
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    std::string out = (::setgid(kNobody) == 0 && ::setuid(kNobody) == 0) ? check() : "setuid failed";
    ssize_t n = ::write(fds[1], out.data(), out.size());
    (void)n;
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

}  // namespace quorix::test
