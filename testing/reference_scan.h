// SPDX-License-Identifier: MIT
// The structure scan of a saved game, written as plainly as the format reads:
// one byte at a time over the bytes in memory. Tests hold what the program
// located to it, so it shares no code with the program's own scan.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "savegame/structure_scan.h"

namespace sgedit::testing {

// What a scan of file locates, or nothing when the file is rejected: no
// "LS_SPR" at its fixed place, or no "LS_USE", "LS_PLR" and "LS_REG" in this
// order after it.
std::optional<LocatedRecords> ReferenceScan(const std::vector<uint8_t>& file);

}  // namespace sgedit::testing
