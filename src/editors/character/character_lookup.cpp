// SPDX-License-Identifier: MIT

#include "editors/character/character_lookup.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "console/progress_line.h"
#include "console/prompts.h"
#include "savegame/block_scan.h"
#include "savegame/byte_search.h"

namespace sgedit {
namespace {

constexpr int kNameWidth = 20;
constexpr int kNameRow = kFirstMessageRow;
constexpr int kNameColumn = 25;
constexpr std::string_view kProtectedName = "Balkoth";

static_assert(kScanMargin > kNameWidth, "a name and its zero byte fit in the scan's margin");

// The first offset p in [from, last] at which the name and a zero byte stand,
// or 0. A match may extend past last.
int32_t SearchUnitArea(Console& console, SaveGame& save_game, int64_t from, int64_t last,
                       const std::string& name) {
  ProgressLine progress(console, "Searching for " + name);
  // The scan takes an exclusive end, so last + 1 keeps last itself as a possible start of the
  // name.
  const int64_t found = ScanWithProgress(
      save_game, from, last + 1, [&] { progress.AddDot(); },
      [&](const uint8_t* begin, const uint8_t* end) {
        return FindTerminatedName(begin, end, name);
      },
      [](const uint8_t*, int64_t) { return true; });
  // A negative result means not found and becomes 0, the value CharacterPos uses for no character.
  return found < 0 ? 0 : static_cast<int32_t>(found);
}

std::string WithoutOuterBlanks(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  // Text of blanks alone has to end here: first would be npos, and substr throws for a start past
  // the end.
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

void EnterCharacterName(Console& console, CharacterLookup& lookup) {
  Screen& screen = console.screen;
  screen.DrawFrame();
  screen.PrintAt(kFirstMessageRow, 1, "Enter character name");
  screen.PrintAt(kSecondMessageRow, 1, "Search is case sensitive and requires the entire name.");
  // The field holds exactly 20 characters at every redraw, so each print covers the previous one
  // fully.
  std::string field(kNameWidth, ' ');
  for (;;) {
    screen.PrintHighlighted(kNameRow, kNameColumn, field);
    Key key;
    while (key.empty()) key = console.ReadKey();
    if (keys::IsExtended(key)) continue;
    const char first = key[0];
    if (first == '\b') {
      // Drops the last character and moves the rest one place right behind a new blank, so "
      // Anna" would become "   Ann" and the length stays 20.
      field = ' ' + field.substr(0, kNameWidth - 1);
    } else if (first == 'X' || first == 'x') {
      // This is tested on each key, so an x in the middle of a name cancels too. FindCharacter
      // takes the empty name as no search.
      lookup.CharacterName = "";
      return;
    } else if (first == '\r') {
      // Only the padding and outer blanks go; blanks between words stay part of the name to match.
      lookup.CharacterName = WithoutOuterBlanks(field);
      return;
    } else {
      field += key;
      // Cuts the front back to 20 characters: a one-byte key makes 21, so one is erased. This uses
      // up the blank padding first, then the oldest letters of a longer entry.
      field.erase(0, field.size() - kNameWidth);
    }
  }
}

std::optional<int32_t> FindCharacter(Console& console, SaveGame& save_game,
                                     const LocatedRecords& records, CharacterLookup& lookup) {
  // Cleared first, so that each early return below leaves no position from an earlier search.
  lookup.CharacterPos = 0;
  EnterCharacterName(console, lookup);
  // The name is already trimmed here, so blanks typed around it do not matter. LookUpCharacter
  // still shows its own message after this one.
  if (lookup.CharacterName == kProtectedName) {
    ShowMessage(console, {"Editing Balkoth is not allowed."});
    return std::nullopt;
  }
  if (lookup.CharacterName.empty()) return std::nullopt;
  lookup.CharacterPos = SearchUnitArea(console, save_game, records.SprTagPos, records.UseTagPos,
                                       lookup.CharacterName);
  if (lookup.CharacterPos == 0) return std::nullopt;
  return lookup.CharacterPos;
}

std::optional<CharacterLookup> LookUpCharacter(Console& console, EditSession& session) {
  CharacterLookup lookup;
  if (FindCharacter(console, session.Game(), session.Records(), lookup)) return lookup;
  ShowMessage(console, {"Could not find character."});
  return std::nullopt;
}

std::optional<UnitFields> ValidateCharacter(Console& console, SaveGame& save_game,
                                            const NameTables& names,
                                            const CharacterLookup& lookup) {
  const int32_t pos = lookup.CharacterPos;
  // The bytes are joined unsigned and reinterpreted below: high 0x01 and low 0x2C give 300, while
  // 0xFF and 0xFE give 65534, stored as -2.
  const auto experience =
      static_cast<uint16_t>(save_game.ReadSaveByte(pos + kExperienceHighOffset) << 8 |
                            save_game.ReadSaveByte(pos + kExperienceLowOffset));
  UnitFields unit;
  unit.UnitExperience = static_cast<int16_t>(experience);
  unit.UnitHitPoints = save_game.ReadSaveByte(pos + kHitPointsOffset);
  const uint8_t class_code = save_game.ReadSaveByte(pos + kClassCodeOffset);
  // The first table entry equal to the code decides both numbers, counted from 1.
  for (int f = 1; f <= kNamedFaiths; ++f) {
    for (int c = 1; c <= kClassesPerFaith; ++c) {
      if (names.ClassCodes[f][c] == class_code) {
        unit.UnitFaith = static_cast<int16_t>(f);
        unit.UnitClass = static_cast<int16_t>(c);
        return unit;
      }
    }
  }
  // The rows are not blanked: the end of the hint and the search's progress
  // stay visible beside the message.
  console.screen.PrintAt(kFirstMessageRow, 1, "This does not appear to be a valid character.");
  PressAnyKey(console, kSecondMessageRow, 1);
  return std::nullopt;
}

}  // namespace sgedit
