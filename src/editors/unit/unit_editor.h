// The unit edit screen: a located character's faith, class, experience and
// current hit points, and the commit that writes them back.
#pragma once

#include <string>

#include "console/console.h"
#include "editors/character/character_lookup.h"
#include "editors/edit_outcome.h"
#include "savegame/save_file.h"
#include "savegame/state_store.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

// Shows the character of a successful ValidateCharacter. True when the user
// asked to save the selection, which UnitFaith and UnitClass then hold; false
// when the screen was left with Esc. Experience and hit points are changed in
// place whenever an edit of their field ends normally.
bool EditUnitScreen(Console& console, const std::string& save_game_path, const NameTables& names,
                    CharacterLookup& unit);

// Asks for confirmation, then writes the four fields into the record, each
// over the value as_read holds (the record as ValidateCharacter read it).
EditOutcome CommitUnit(Console& console, SaveGame& save_game, StateStore& state,
                       const NameTables& names, const CharacterLookup& unit,
                       const CharacterLookup& as_read);

}  // namespace sgedit
