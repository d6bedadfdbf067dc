// SPDX-License-Identifier: MIT
// The end of every run: what the program printed has reached standard output
// and standard error, or the run failed, whatever it did before.
#pragma once

#include <streambuf>
#include <string>

namespace sgedit {

// For one run of the program, from construction to Close: std::cout writes
// into C's stdout through this buffer, which keeps the system's reason for
// the first write that failed. (std::cout writes nothing more after a
// failure, so the final flush would not meet the failure again.) Whatever
// prints to standard output uses std::cout meanwhile.
class StandardStreams : public std::streambuf {
 public:
  StandardStreams();
  // Unless closed, std::cout gets its own buffer back.
  ~StandardStreams() override;
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  // Flushes and closes standard output, then standard error. A write to
  // standard output that failed, earlier or in this flush, is told on
  // standard error as "sgedit: write error: REASON"; one to standard error
  // cannot be told. Either makes a run that would have exited 0 exit 1; any
  // other exit status is kept, since it already says the run failed.
  // Afterwards std::cout and std::cerr write nowhere, as the C streams under
  // them are closed; nothing else may print.
  int Close(int status);

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  int sync() override;

 private:
  // Keeps the system's reason for the write that just failed, unless an
  // earlier failure's is kept.
  void KeepReason();

  std::streambuf* own_;
  bool failed_ = false;
  std::string reason_;
};

}  // namespace sgedit
