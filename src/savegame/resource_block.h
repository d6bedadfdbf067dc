// SPDX-License-Identifier: MIT
// Where the player's resource counters lie: a name in the player section
// (between the "LS_PLR" and "LS_REG" tags) and the block of fixed distances
// around it. Reads only; the editor asks the user about a doubtful name, and
// `--check` reports what it would ask.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "savegame/layout.h"
#include "savegame/save_file.h"
#include "savegame/structure_scan.h"

namespace sgedit {

inline constexpr std::array<std::string_view, kCrystals + 1> kResourceCounterNames = {
    "", "Ale", "Fame", "Gold", "Crystals"};

// A run of at least two name characters: where it starts and what it spells.
struct NameRun {
  int32_t first = 0;
  std::string text;
};

// Where the search for the first name begins: past the "LS_PLR" tag and the
// byte after it.
int64_t FirstNameSearchStart(const LocatedRecords& records);

// The first name from FirstNameSearchStart through the first byte of
// "LS_REG"; a name still open at that byte counts.
std::optional<NameRun> FindFirstName(SaveGame& save_game, const LocatedRecords& records);

// The one name offered when the first is declined: the next run after it
// that a byte ends before the first byte of "LS_REG" is passed.
std::optional<NameRun> FindNextName(SaveGame& save_game, const LocatedRecords& records,
                                    const NameRun& declined);

// Whether the bytes around the name at name_pos are those of the player's
// block: 0 and 1 at the places of kResourceZeroChecks and kResourceOneChecks.
bool LooksLikeThePlayersBlock(SaveGame& save_game, int32_t name_pos);

// The low byte of counter in the block around the name at name_pos; its high
// byte follows it. Before the start of the file when the name lies too close
// to it: such bytes read as 0, and a commit refuses them.
int32_t ResourceCounterOffset(int32_t name_pos, int counter);

}  // namespace sgedit
