// SPDX-License-Identifier: MIT
// Finding a character by its name in the unit area of the open saved game
// (from "LS_SPR" up to the "LS_USE" tag), and checking that the bytes before
// the name look like a character record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "console/console.h"
#include "editors/edit_session.h"
#include "savegame/layout.h"
#include "savegame/save_file.h"
#include "savegame/structure_scan.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

// The character a lookup found, by the name the user entered.
struct CharacterLookup {
  // As entered, without leading and trailing blanks; "" when the entry was
  // cancelled or left blank.
  std::string CharacterName;
  // Offset of the name's first byte; 0 when no character is located. The unit
  // area starts far beyond offset 0, so 0 is never a real position.
  int32_t CharacterPos = 0;
};

// The unit fields of a character record: as read, or as the unit screen
// changes them.
struct UnitFields {
  // The stored 16-bit value taken as signed.
  int32_t UnitExperience = 0;
  int16_t UnitHitPoints = 0;  // 0-255
  int16_t UnitFaith = 1;      // 1-8
  int16_t UnitClass = 1;      // 1-6 within the faith
};

// Clears the screen to the frame and reads a name into a 20-character field
// at row 22 that fills from the right. X or x cancels, Enter accepts;
// everything else but Backspace and the extended keys, Esc and blanks
// included, is a character of the name.
void EnterCharacterName(Console& console, CharacterLookup& lookup);

// Asks for a name and finds its first occurrence in the unit area that is
// followed by a zero byte, case-sensitively, showing a dot every 50000 bytes.
// Gives the located character's CharacterPos, which the lookup keeps too, or
// nothing (CharacterPos 0) when nothing was found or no search was made: the
// entry was cancelled or blank, or named the protected "Balkoth".
std::optional<int32_t> FindCharacter(Console& console, SaveGame& save_game,
                                     const LocatedRecords& records, CharacterLookup& lookup);

// FindCharacter, and "Could not find character." (with a key to go on)
// whenever it gives nothing.
std::optional<CharacterLookup> LookUpCharacter(Console& console, EditSession& session);

// For a located character (CharacterPos not 0): reads experience and hit
// points and turns the class code into UnitFaith and UnitClass. Nothing when
// the class code is none of the game's, after the user has been told that
// this is no valid character.
std::optional<UnitFields> ValidateCharacter(Console& console, SaveGame& save_game,
                                            const NameTables& names, const CharacterLookup& lookup);

}  // namespace sgedit
