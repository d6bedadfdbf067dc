// SPDX-License-Identifier: MIT

#include "platform/program_entry.h"

// Copies the arguments after argv[0] unconverted; ProgramMain's result becomes the exit status.
int main(int argc, char** argv) {
  return sgedit::ProgramMain(std::vector<std::string>(argv + 1, argv + argc));
}
