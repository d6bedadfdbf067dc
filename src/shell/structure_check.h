// SPDX-License-Identifier: MIT
// The structure scan as the user sees it: its progress on the message rows
// and, for a file it turns away, the reason, acknowledged with a key.
#pragma once

#include "console/console.h"
#include "savegame/save_file.h"
#include "savegame/structure_scan.h"

namespace sgedit {

// True when the file was accepted; the records are then filled.
bool CheckSaveGame(Console& console, SaveGame& save_game, LocatedRecords& records);

}  // namespace sgedit
