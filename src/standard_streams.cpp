// SPDX-License-Identifier: MIT

#include "standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "platform/program_entry.h"

namespace sgedit {
namespace {

// Flushes and closes stream; gives whether everything written to it reached
// its file.
bool CloseStream(std::FILE* stream) {
  bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
  errno = 0;
  // A descriptor that was never open fails to close; with nothing left to
  // write to it, nothing was lost.
  if (std::fclose(stream) != 0 && errno != EBADF) written = false;
  return written;
}

}  // namespace

StandardStreams::StandardStreams() : own_(std::cout.rdbuf(this)) {}

StandardStreams::~StandardStreams() {
  if (own_ != nullptr) std::cout.rdbuf(own_);
}

void StandardStreams::KeepReason() {
  if (!failed_) reason_ = LastWriteFailure();
  failed_ = true;
}

StandardStreams::int_type StandardStreams::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  ClearWriteFailure();
  if (std::fputc(traits_type::to_char_type(byte), stdout) != EOF) return byte;
  KeepReason();
  return traits_type::eof();
}

std::streamsize StandardStreams::xsputn(const char* text, std::streamsize size) {
  ClearWriteFailure();
  const size_t written = std::fwrite(text, 1, static_cast<size_t>(size), stdout);
  if (written < static_cast<size_t>(size)) KeepReason();
  return static_cast<std::streamsize>(written);
}

int StandardStreams::sync() {
  ClearWriteFailure();
  if (std::fflush(stdout) == 0) return 0;
  KeepReason();
  return -1;
}

int StandardStreams::Close(int status) {
  sync();
  if (std::ferror(stdout) != 0) failed_ = true;
  ClearWriteFailure();
  if (std::fclose(stdout) != 0 && errno != EBADF && !failed_) KeepReason();
  if (failed_) {
    std::fprintf(stderr, "sgedit: write error%s\n",
                 reason_.empty() ? "" : (": " + reason_).c_str());
  }
  const bool told = CloseStream(stderr);
  // Even the flush at the program's exit must not reach the closed streams.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  own_ = nullptr;
  return (failed_ || !told) && status == 0 ? 1 : status;
}

}  // namespace sgedit
