#include "editors/map/map_reveal.h"

#include "console/prompts.h"
#include "savegame/commit.h"

namespace sgedit {
namespace {

constexpr int32_t kFirstMapCell = 131108;
constexpr int32_t kMapCellCount = 16384;
constexpr int32_t kMapCellSize = 4;
constexpr uint8_t kVisible = 255;

}  // namespace

void RevealMap(Console& console, SaveGame& save_game) {
  Screen& screen = console.screen;
  screen.ClearMessageRows();
  screen.PrintAt(22, 1, "Do you want to make the map visible? (Y/N)");
  if (WaitForEitherKey(console, "Y", "N") == "N") {
    screen.ClearMessageRows();
    return;
  }
  screen.ClearMessageRows();
  screen.PrintAt(22, 1, "Making changes.");
  console.ShowProgress();
  const bool written = CommitChanges(console, save_game, [&] {
    for (int32_t k = 0; k < kMapCellCount; ++k) {
      save_game.WriteSaveByte(kFirstMapCell + kMapCellSize * k, kVisible);
    }
  });
  if (!written) return;
  screen.ClearMessageRows();
  screen.PrintAt(22, 1, "Map is now visible.");
  PressAnyKey(console, 23, 1);
}

}  // namespace sgedit
