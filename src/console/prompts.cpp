// SPDX-License-Identifier: MIT

#include "console/prompts.h"

namespace sgedit {

Key WaitKey(Console& console) {
  Key key = console.ReadKey();
  // An extended key starts with a zero byte, so its scan code is never changed; "y" (121) becomes
  // "Y" (89).
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

Key WaitForEitherKey(Console& console, std::string_view key1, std::string_view key2) {
  for (;;) {
    Key key = WaitKey(console);
    // WaitKey has already folded the key, so a lower-case letter passed as key1 or key2 would
    // never match.
    if (key == key1 || key == key2) return key;
  }
}

void PressAnyKey(Console& console, int row, int col) {
  console.screen.PrintAt(row, col, "Press any key to continue");
  WaitKey(console);
}

namespace {

template <typename Lines>
void ShowLines(Console& console, const Lines& lines, int first_row) {
  console.screen.ClearMessageRows();
  int row = first_row;
  for (const auto& line : lines) console.screen.PrintAt(row++, 1, line);
  // The loop has left row one below the last line: two lines from row 10 put the prompt on row 12,
  // and no lines put it on first_row itself.
  PressAnyKey(console, row, 1);
}

}  // namespace

void ShowMessage(Console& console, std::initializer_list<std::string_view> lines, int first_row) {
  ShowLines(console, lines, first_row);
}

void ShowMessage(Console& console, std::span<const std::string> lines, int first_row) {
  ShowLines(console, lines, first_row);
}

bool AskYesNo(Console& console, std::string_view question) {
  console.screen.ClearMessageRows();
  console.screen.PrintAt(kFirstMessageRow, 1, question);
  return WaitForEitherKey(console, "Y", "N") == "Y";
}

}  // namespace sgedit
