#pragma once
// Small helpers for tests that need a second process: another game, another program, a player
// without root's rights.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

namespace test_process {

// A forked process that runs `body` and ends with its result; its first line on the pipe is
// read by ready() so the parent knows it has got going.
class Child {
 public:
  explicit Child(const std::function<int(int ready_fd)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      int code = body(fds[1]);
      ::_exit(code);
    }
    ::close(fds[1]);
    from_child_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      wait();
    }
    if (from_child_ >= 0) ::close(from_child_);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the child's first message (or its end); returns what it wrote.
  std::string ready() {
    std::string got;
    char c;
    while (::read(from_child_, &c, 1) == 1 && c != '\n') got += c;
    return got;
  }
  // Everything the child (and its own children) wrote, up to its end.
  std::string rest() {
    std::string got;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(from_child_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
      if (n > 0) got.append(buf, static_cast<std::size_t>(n));
    return got;
  }
  void kill9() { ::kill(pid_, SIGKILL); }
  // The raw wait status.
  int wait() {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
  }

 private:
  pid_t pid_ = -1;
  int from_child_ = -1;
  bool reaped_ = false;
};

inline void say(int fd, const std::string& line) {
  std::string l = line + "\n";
  ssize_t n = ::write(fd, l.data(), l.size());
  (void)n;
}

// Root ignores file modes; a player does not. In a child run as root, becomes "nobody".
inline bool become_player() {
  if (::geteuid() != 0) return true;
  return ::setgid(65534) == 0 && ::setuid(65534) == 0;
}

}  // namespace test_process
