// SPDX-License-Identifier: MIT

#include "standard_streams.h"

#include <cerrno>
#include <iostream>

#include "console/utf8.h"

namespace sgedit {

StandardStreamBuffer::StandardStreamBuffer(StandardStream stream)
    : stream_(stream), file_(stream == StandardStream::kOutput ? stdout : stderr) {}

void StandardStreamBuffer::KeepReason() {
  if (!failed_) reason_ = LastWriteFailure();
  failed_ = true;
}

bool StandardStreamBuffer::Write(std::string_view text) {
  ClearWriteFailure();
  if (WriteStandardText(stream_, text)) return true;
  KeepReason();
  return false;
}

StandardStreamBuffer::int_type StandardStreamBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  const char c = traits_type::to_char_type(byte);
  return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
}

std::streamsize StandardStreamBuffer::xsputn(const char* text, std::streamsize size) {
  std::string joined = waiting_;
  joined.append(text, static_cast<size_t>(size));
  const std::string_view all(joined);
  const size_t complete = CompleteUtf8Length(all);
  if (!Write(all.substr(0, complete))) return 0;
  waiting_ = all.substr(complete);
  return size;
}

int StandardStreamBuffer::sync() {
  ClearWriteFailure();
  if (std::fflush(file_) == 0) return 0;
  KeepReason();
  return -1;
}

void StandardStreamBuffer::Close() {
  // A character never finished: its bytes go as they are.
  if (!waiting_.empty() && Write(waiting_)) waiting_.clear();
  sync();
  if (std::ferror(file_) != 0) failed_ = true;
  ClearWriteFailure();
  // A descriptor that was never open fails to close; with nothing left to
  // write to it, nothing was lost.
  if (std::fclose(file_) != 0 && errno != EBADF) KeepReason();
}

StandardStreams::StandardStreams()
    : own_output_(std::cout.rdbuf(&output_)), own_error_(std::cerr.rdbuf(&error_)) {}

StandardStreams::~StandardStreams() {
  if (closed_) return;
  std::cout.rdbuf(own_output_);
  std::cerr.rdbuf(own_error_);
}

int StandardStreams::Close(int status) {
  output_.Close();
  if (output_.Failed()) {
    std::cerr << "sgedit: write error" << (output_.Reason().empty() ? "" : ": ") << output_.Reason()
              << "\n";
  }
  error_.Close();
  // Even the flush at the program's exit must not reach the closed streams.
  std::cout.rdbuf(nullptr);
  std::cerr.rdbuf(nullptr);
  closed_ = true;
  return (output_.Failed() || error_.Failed()) && status == 0 ? 1 : status;
}

}  // namespace sgedit
