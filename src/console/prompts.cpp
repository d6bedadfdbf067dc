#include "console/prompts.h"

namespace sgedit {

Key WaitKey(Console& console) {
  console.EscapeFlag = 0;
  Key key = console.ReadKey();
  if (!key.empty() && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 32);
  return key;
}

Key WaitForEitherKey(Console& console, std::string_view key1, std::string_view key2) {
  for (;;) {
    Key key = WaitKey(console);
    if (key == key1 || key == key2) return key;
  }
}

void PressAnyKey(Console& console, int row, int col) {
  console.screen.PrintAt(row, col, "Press any key to continue");
  WaitKey(console);
}

}  // namespace sgedit
