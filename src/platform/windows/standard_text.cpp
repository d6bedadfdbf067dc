// SPDX-License-Identifier: MIT
// The program's text on standard output and standard error: bytes for a file
// or a pipe, characters for a console.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/program_entry.h"
#include "platform/windows/wide_text.h"

namespace {

// Older consoles refuse a single write of more than 64 KiB.
constexpr size_t kMostCharactersPerWrite = 8192;

// Writes text to console as UTF-16, each line break as the CR LF that the C
// library's text mode writes. A failure's reason is kept where the C library
// keeps its own, so that LastWriteFailure tells it.
bool WriteConsoleText(HANDLE console, std::string_view text) {
  std::wstring wide;
  for (const wchar_t c : sgedit::platform::windows::ToWideReplacing(text)) {
    if (c == L'\n') wide += L'\r';
    wide += c;
  }
  size_t done = 0;
  while (done < wide.size()) {
    size_t count = std::min(wide.size() - done, kMostCharactersPerWrite);
    // A surrogate pair goes in one write.
    if (count < wide.size() - done && IS_HIGH_SURROGATE(wide[done + count - 1])) --count;
    DWORD written = 0;
    if (WriteConsoleW(console, wide.data() + done, static_cast<DWORD>(count), &written, nullptr) ==
            0 ||
        written == 0) {
      _doserrno = GetLastError();
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool sgedit::WriteStandardText(StandardStream stream, std::string_view text) {
  const bool output = stream == StandardStream::kOutput;
  const HANDLE handle = GetStdHandle(output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode) != 0) return WriteConsoleText(handle, text);
  std::FILE* file = output ? stdout : stderr;
  return std::fwrite(text.data(), 1, text.size(), file) == text.size();
}
