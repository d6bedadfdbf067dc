// SPDX-License-Identifier: MIT
// Where the program starts: each platform's own entry point hands the
// arguments after the program's name to ProgramMain as UTF-8 text (on
// Windows they arrive as UTF-16). Each also writes the program's text to
// standard output and standard error, and tells why a write failed, as the
// program says when it ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sgedit {

// The program itself (main.cpp); gives the exit status.
int ProgramMain(const std::vector<std::string>& arguments);

enum class StandardStream { kOutput, kError };

// Writes UTF-8 text to C's stdout or stderr as bytes; but where the stream is
// a Windows console, which would take each byte for a character of its own
// code page, as the characters the text stands for (bytes that are not UTF-8
// as U+FFFD), and at once. Gives whether all of it was written. The caller
// keeps a character cut at the end of text for the next write.
bool WriteStandardText(StandardStream stream, std::string_view text);

// The system's reason for the write (WriteStandardText, or the C library's
// write or flush) that has just failed, as text; empty when it gave none.
// ClearWriteFailure, called before the write, forgets any earlier failure.
// (On Windows the reason is the system's own error, which errno does not
// keep: the C library calls a pipe whose reader is gone an invalid argument.)
void ClearWriteFailure();
std::string LastWriteFailure();

}  // namespace sgedit
