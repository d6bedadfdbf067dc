// Making an editor's confirmed change, and telling the user when it could not
// be made as asked.
#pragma once

#include "console/console.h"
#include "savegame/change_set.h"
#include "savegame/commit.h"
#include "savegame/save_file.h"
#include "savegame/state_store.h"

namespace sgedit {

// Commits the change. When not every byte was written, the message rows say
// what happened to the file and a key has been pressed; the editor then shows
// no success message. True when the change was made.
bool CommitAndReport(Console& console, SaveGame& save_game, StateStore& state,
                     const ChangeSet& changes);

}  // namespace sgedit
