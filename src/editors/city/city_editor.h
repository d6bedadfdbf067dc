// The city editor: the city of every faith on one paged grid of building
// levels, training values and followers, all saved together after a
// confirmation, or discarded with Esc.
#pragma once

#include <string>

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "savegame/save_file.h"
#include "savegame/state_store.h"
#include "savegame/structure_scan.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

// Reads the cities of all faiths afresh, lets the user edit them and, after
// "S" and "Y", writes them back through one commit. Only faiths whose city
// and building records were all located are shown and written; without any,
// the user is told so and nothing else happens.
EditOutcome EditCities(Console& console, SaveGame& save_game, StateStore& state,
                       const LocatedRecords& records, const NameTables& names,
                       const std::string& save_game_path);

}  // namespace sgedit
