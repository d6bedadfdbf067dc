// SPDX-License-Identifier: MIT

#include "platform/program_entry.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

// Copies the arguments after argv[0] unconverted; ProgramMain's result becomes the exit status.
int main(int argc, char** argv) {
  return sgedit::ProgramMain(std::vector<std::string>(argv + 1, argv + argc));
}

bool sgedit::WriteStandardText(StandardStream stream, std::string_view text) {
  std::FILE* file = stream == StandardStream::kOutput ? stdout : stderr;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}

void sgedit::ClearWriteFailure() { errno = 0; }

std::string sgedit::LastWriteFailure() {
  return errno != 0 ? std::generic_category().message(errno) : std::string();
}
