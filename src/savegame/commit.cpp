#include "savegame/commit.h"

#include "console/prompts.h"

namespace sgedit {
namespace {

void ShowFailure(Console& console, const std::string& first, const std::string& second) {
  console.screen.ClearMessageRows();
  console.screen.PrintAt(22, 1, first);
  int row = 23;
  if (!second.empty()) console.screen.PrintAt(row++, 1, second);
  PressAnyKey(console, row, 1);
}

}  // namespace

bool CommitChanges(Console& console, SaveGame& save_game, const std::function<void()>& writes) {
  if (!save_game.StillTheOpenedFile()) {
    ShowFailure(console,
                "The saved game was replaced or changed since it was opened; nothing was written.",
                "");
    return false;
  }
  if (const auto& failure = save_game.ReadFailure()) {
    ShowFailure(console,
                "The saved game could not be read, so nothing was written:", *failure + ".");
    return false;
  }
  save_game.BeginWrites();
  writes();
  if (const auto failure = save_game.FinishWrites()) {
    ShowFailure(console, "The changes could not be written to the saved game:", *failure + ".");
    return false;
  }
  return true;
}

}  // namespace sgedit
