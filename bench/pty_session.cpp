// SPDX-License-Identifier: MIT

#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace sgedit::bench {
namespace {

using Clock = std::chrono::steady_clock;

// Starts a program on its own 80x25 pseudo-terminal and drives it through the master side. Send
// writes keys, and ReadSome is the one place that takes in output, adding it to output_ and
// setting ended_ when the terminal is finished. WaitFor, Settle and WaitForExit all read through
// it, so the program's output is drained only while one of them runs. Thread count and peak memory
// come from /proc instead, which needs the child to be still unreaped.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void RunChild(const char* slave_name, const char* dir, char* const* argv,
                           char* const* envp) {
  // A new session has no controlling terminal yet, which TIOCSCTTY below requires.
  setsid();
  const int slave = open(slave_name, O_RDWR);
  if (slave < 0) _exit(126);
  // Makes the terminal the session's controlling terminal also where opening
  // it does not.
  ioctl(slave, TIOCSCTTY, 0);
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  ioctl(slave, TIOCSWINSZ, &size);
  for (int fd = 0; fd <= 2; ++fd) dup2(slave, fd);
  // If the slave was opened as 0, 1 or 2, it is itself one of the standard streams and must stay
  // open.
  if (slave > 2) close(slave);
  if (chdir(dir) != 0) _exit(126);
  // execve does not search PATH, and a relative argv[0] would be resolved against dir because of
  // the chdir before it.
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

PtySession::PtySession(const std::vector<std::string>& argv, const std::string& dir,
                       const std::vector<std::string>& env) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  const char* name = ptsname(master_);
  if (name == nullptr) throw std::runtime_error("no pseudo-terminal name");
  // ptsname may return a static buffer that a later call overwrites, hence the copy.
  const std::string slave_name = name;
  // Built before the fork because allocating in the child is not async-signal-safe. The pointers
  // borrow from argv and env, which outlive this constructor.
  std::vector<char*> child_argv = Pointers(argv);
  std::vector<char*> child_env = Pointers(env);
  child_ = fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) RunChild(slave_name.c_str(), dir.c_str(), child_argv.data(), child_env.data());
}

PtySession::~PtySession() {
  if (child_ > 0) {
    // After a successful WaitForExit child_ is -1, so a process id that may have been reused is
    // not killed. The waitpid reaps the child and leaves no zombie.
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

void PtySession::Send(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot write to the terminal");
    keys.remove_prefix(static_cast<size_t>(n));
  }
}

// False means a timeout, an interrupted call or the end of the output; only ended_ tells the last
// apart.
bool PtySession::ReadSome(std::chrono::milliseconds timeout) {
  pollfd fd{master_, POLLIN, 0};
  const int ready = poll(&fd, 1, static_cast<int>(timeout.count()));
  if (ready <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // EIO once the child has closed its side.
    if (n == 0 || errno != EINTR) ended_ = true;
    return false;
  }
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

Clock::time_point PtySession::WaitFor(std::string_view text, std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    if (const size_t at = output_.find(text); at != std::string::npos) {
      // Dropping everything through the match makes the next wait for the same text need a new
      // showing: after finding "menu" in "a menu b", " b" remains.
      output_.erase(0, at + text.size());
      return Clock::now();
    }
    // Checked after the search, so text in the program's last output is still found.
    if (ended_) {
      throw std::runtime_error("the program ended without showing \"" + std::string(text) + "\"");
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) {
      throw std::runtime_error("the terminal never showed \"" + std::string(text) + "\"");
    }
    ReadSome(left);
  }
}

void PtySession::Settle(std::chrono::milliseconds quiet) {
  // Each chunk restarts the wait: with 60 ms of quiet, output arriving after 50 ms moves the
  // earliest return to 110 ms.
  while (ReadSome(quiet)) {
  }
  if (ended_) throw std::runtime_error("the program ended early");
  Forget();
}

long PtySession::PeakMemoryKiB() const {
  std::ifstream status("/proc/" + std::to_string(child_) + "/status");
  std::string field;
  while (status >> field) {
    if (field == "VmHWM:") {
      long kib = -1;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

Clock::time_point PtySession::WaitForOneThread(std::chrono::milliseconds timeout) const {
  const auto deadline = Clock::now() + timeout;
  for (;;) {
    std::ifstream status("/proc/" + std::to_string(child_) + "/status");
    // Taken before parsing, so that the parse does not add to the time reported.
    const auto seen = Clock::now();
    for (std::string field; status >> field;) {
      if (field != "Threads:") continue;
      int threads = 0;
      status >> threads;
      if (threads == 1) return seen;
      break;
    }
    if (seen > deadline) throw std::runtime_error("the child kept its threads");
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

bool PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (waitpid(child_, nullptr, WNOHANG) == child_) {
      child_ = -1;
      return true;
    }
    // Besides pausing the loop, this drains the terminal, since a child blocked on writing to a
    // full one could not exit.
    ReadSome(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace sgedit::bench
