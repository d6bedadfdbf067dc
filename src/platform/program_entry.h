// SPDX-License-Identifier: MIT
// Where the program starts: each platform's own entry point hands the
// arguments after the program's name to ProgramMain as UTF-8 text (on
// Windows they arrive as UTF-16). Each also tells why a write to standard
// output failed, as the program says when it ends.
#pragma once

#include <string>
#include <vector>

namespace sgedit {

// The program itself (main.cpp); gives the exit status.
int ProgramMain(const std::vector<std::string>& arguments);

// The system's reason for the C library's write or flush that has just
// failed, as text; empty when it gave none. ClearWriteFailure, called before
// the write, forgets any earlier failure. (On Windows the reason is the
// system's own error, which errno does not keep: the C library calls a pipe
// whose reader is gone an invalid argument.)
void ClearWriteFailure();
std::string LastWriteFailure();

}  // namespace sgedit
