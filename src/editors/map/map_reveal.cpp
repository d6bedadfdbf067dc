// SPDX-License-Identifier: MIT

#include "editors/map/map_reveal.h"

#include "console/prompts.h"

namespace sgedit {
namespace {

constexpr int32_t kFirstMapCell = 131108;
constexpr int32_t kMapCellCount = 16384;
constexpr int32_t kMapCellSize = 4;
constexpr uint8_t kVisible = 255;

}  // namespace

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
  for (int32_t k = 0; k < kMapCellCount; ++k) {
    cells.Write(kFirstMapCell + kMapCellSize * k, kVisible);
  }
  if (!session.Commit(console, cells)) return EditOutcome::kFailed;
  ShowMessage(console, {"Map is now visible."});
  return EditOutcome::kSaved;
}

}  // namespace sgedit
