// SPDX-License-Identifier: MIT
// The wide entry point (the program links with -municode), so that file names
// on the command line keep every character the console passed.
#include "platform/program_entry.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/windows/wide_text.h"

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(sgedit::platform::windows::ToUtf8(argv[i]));
  return sgedit::ProgramMain(arguments);
}

void sgedit::ClearWriteFailure() {
  errno = 0;
  _doserrno = 0;
}

std::string sgedit::LastWriteFailure() {
  if (_doserrno != 0) return sgedit::platform::windows::SystemMessage(_doserrno);
  return errno != 0 ? std::generic_category().message(errno) : std::string();
}
