// SPDX-License-Identifier: MIT

#include "editors/map/map_reveal.h"

#include "console/prompts.h"
#include "savegame/layout.h"

namespace sgedit {

EditOutcome RevealMap(Console& console, EditSession& session) {
  Screen& screen = console.screen;
  if (!AskYesNo(console, "Do you want to make the map visible? (Y/N)")) {
    screen.ClearMessageRows();
    return EditOutcome::kLeft;
  }
  screen.ClearMessageRows();
  screen.PrintAt(kFirstMessageRow, 1, "Making changes.");
  console.ShowProgress();
  ChangeSet cells;
  cells.screen = "Show Map";
  cells.summary = "the map made visible";
  cells.Reserve(kMapCellCount);
  for (int32_t k = 0; k < kMapCellCount; ++k) {
    cells.Write(kFirstMapCell + kMapCellSize * k, kVisibleMapCell);
  }
  if (!session.Commit(console, cells)) return EditOutcome::kFailed;
  ShowMessage(console, {"Map is now visible."});
  return EditOutcome::kSaved;
}

}  // namespace sgedit
