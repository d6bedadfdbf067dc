// SPDX-License-Identifier: MIT

#include "platform/program_entry.h"

#include <cerrno>
#include <system_error>

int main(int argc, char** argv) {
  return sgedit::ProgramMain(std::vector<std::string>(argv + 1, argv + argc));
}

void sgedit::ClearWriteFailure() { errno = 0; }

std::string sgedit::LastWriteFailure() {
  return errno != 0 ? std::generic_category().message(errno) : std::string();
}
