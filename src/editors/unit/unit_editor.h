// SPDX-License-Identifier: MIT
// "Edit Unit": a character looked up by name, its faith, class, experience
// and current hit points on one screen, and the commit that writes them back.
#pragma once

#include "console/console.h"
#include "editors/character/character_lookup.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"

namespace sgedit {

// The whole flow: the lookup, the record's check, the screen and the commit.
EditOutcome EditUnit(Console& console, EditSession& session);

// Shows the character with the fields of a successful ValidateCharacter. True
// when the user asked to save the selection, which UnitFaith and UnitClass
// then hold; false when the screen was left with Esc. Experience and hit
// points are changed in place whenever an edit of their field ends normally.
bool EditUnitScreen(Console& console, const EditSession& session, const CharacterLookup& character,
                    UnitFields& unit);

// Asks for confirmation, then writes the four fields into the character's
// record, each over the value as_read holds (the record as ValidateCharacter
// read it).
EditOutcome CommitUnit(Console& console, EditSession& session, const CharacterLookup& character,
                       const UnitFields& unit, const UnitFields& as_read);

}  // namespace sgedit
