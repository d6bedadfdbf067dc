// SPDX-License-Identifier: MIT
// Where the program starts: each platform's own entry point hands the
// arguments after the program's name to ProgramMain as UTF-8 text (on
// Windows they arrive as UTF-16).
#pragma once

#include <string>
#include <vector>

namespace sgedit {

// The program itself (main.cpp); gives the exit status.
int ProgramMain(const std::vector<std::string>& arguments);

}  // namespace sgedit
