// SPDX-License-Identifier: MIT
// A program run as a user runs it: a child process on its own 80x25
// pseudo-terminal, fed keys and watched through what it writes to the
// terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace sgedit::bench {

class PtySession {
 public:
  // Starts argv[0] in dir with the environment env (NAME=value entries).
  PtySession(const std::vector<std::string>& argv, const std::string& dir,
             const std::vector<std::string>& env);
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // Kills the child if it still runs.
  ~PtySession();

  void Send(std::string_view keys);
  // Reads the terminal's output until text stands in what arrived since the
  // last Forget or match; throws after the timeout. Gives the moment the read
  // that completed it returned.
  std::chrono::steady_clock::time_point WaitFor(std::string_view text,
                                                std::chrono::milliseconds timeout);
  // Reads until the child has written nothing for quiet, then forgets it all.
  void Settle(std::chrono::milliseconds quiet);
  void Forget() { output_.clear(); }

  // The child's peak resident memory (VmHWM) in KiB, or -1 where the system
  // does not tell.
  long PeakMemoryKiB() const;
  // Waits until the child runs on one thread alone (threads it started for
  // work of its own have ended); gives the moment that was seen. Throws
  // after the timeout.
  std::chrono::steady_clock::time_point WaitForOneThread(std::chrono::milliseconds timeout) const;
  // Waits for the child to end by itself; false after the timeout.
  bool WaitForExit(std::chrono::milliseconds timeout);

 private:
  // Appends what the child wrote within the timeout; false when nothing came
  // or the child has closed the terminal.
  bool ReadSome(std::chrono::milliseconds timeout);

  int master_ = -1;
  pid_t child_ = -1;
  std::string output_;
  // The child has closed the terminal (it ended).
  bool ended_ = false;
};

}  // namespace sgedit::bench
