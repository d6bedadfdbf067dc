// SPDX-License-Identifier: MIT
// The end of every run: what the program printed has reached standard output
// and standard error, or the run failed, whatever it did before.
#pragma once

#include <cstdio>
#include <streambuf>
#include <string>

#include "platform/program_entry.h"

namespace sgedit {

// What std::cout or std::cerr writes for one run: the text goes to the
// platform's standard stream (WriteStandardText), less the start of a
// character its last write left unfinished, which waits for the next one.
// Keeps the system's reason for the first write that failed. (The stream
// writes nothing more after a failure, so its final flush would not meet the
// failure again.)
class StandardStreamBuffer : public std::streambuf {
 public:
  explicit StandardStreamBuffer(StandardStream stream);

  // Writes what waits, flushes and closes the C stream under the buffer.
  void Close();
  bool Failed() const { return failed_; }
  const std::string& Reason() const { return reason_; }

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* text, std::streamsize size) override;
  // Flushes the C stream; the start of a character still waits.
  int sync() override;

 private:
  // Writes text and keeps a failure's reason; gives whether all was written.
  bool Write(std::string_view text);
  // Keeps the system's reason for the write that just failed, unless an
  // earlier failure's is kept.
  void KeepReason();

  StandardStream stream_;
  std::FILE* file_;
  // At most three bytes: a character begun but not yet finished.
  std::string waiting_;
  bool failed_ = false;
  std::string reason_;
};

// For one run of the program, from construction to Close: std::cout and
// std::cerr write through a StandardStreamBuffer each. Whatever prints to
// standard output or standard error uses them meanwhile.
class StandardStreams {
 public:
  StandardStreams();
  // Unless closed, std::cout and std::cerr get their own buffers back.
  ~StandardStreams();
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

 private:
  StandardStreamBuffer output_{StandardStream::kOutput};
  StandardStreamBuffer error_{StandardStream::kError};
  std::streambuf* own_output_;
  std::streambuf* own_error_;
  bool closed_ = false;
};

}  // namespace sgedit
