// "Show Map": makes the whole map of the saved game visible.
#pragma once

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "savegame/save_file.h"
#include "savegame/state_store.h"

namespace sgedit {

// Asks first; on "Y" writes 255 into the first byte of each of the 16384 map
// cells, as one commit.
EditOutcome RevealMap(Console& console, SaveGame& save_game, StateStore& state);

}  // namespace sgedit
