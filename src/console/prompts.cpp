// SPDX-License-Identifier: MIT

#include "console/prompts.h"

namespace sgedit {

namespace {

Key UpperCase(Key key) {
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

}  // namespace

Key WaitKey(Console& console) { return UpperCase(console.ReadKey()); }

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

bool AnswerYesNo(Console& console) {
  Key key = UpperCase(console.ReadKeyTypedAfterShown());
  while (key != "Y" && key != "N") key = WaitKey(console);
  return key == "Y";
}

bool AskYesNo(Console& console, std::string_view question) {
  console.screen.ClearMessageRows();
  console.screen.PrintAt(kFirstMessageRow, 1, question);
  return AnswerYesNo(console);
}

}  // namespace sgedit
