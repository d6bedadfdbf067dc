// SPDX-License-Identifier: MIT
// The structure scan of a saved game, written as plainly as the format reads:
// one byte at a time over the bytes in memory. Tests hold what the program
// located, its verdict and the progress it showed to it, so it shares no code
// (and no constant) with the program's own scan.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "savegame/structure_scan.h"

namespace sgedit::testing {

// One search for a tag: the bytes [from, end) it examined, one at a time, and
// where the tag stands (0 when the search reached the end of the file).
struct ReferenceSearch {
  std::string_view tag;
  int64_t from = 0;
  int64_t end = 0;
  int32_t found = 0;
};

struct ReferenceOutcome {
  // Accepted, kNoMap or kWrongStructure (with the tag missing and where its
  // search began), and the city and building records accepted on the way.
  ScanVerdict verdict;
  LocatedRecords records;
  // Every search made, in order; none when "LS_SPR" is not at its place.
  std::vector<ReferenceSearch> searches;

  bool Accepted() const { return verdict.result == ScanResult::kAccepted; }
  // The records of an accepted file; nothing for one turned away.
  std::optional<LocatedRecords> Located() const;
};

// Checks for "LS_SPR" at its fixed place, then looks for "LS_USE" (testing
// every other byte on the way for a city or building record), "LS_PLR" and
// "LS_REG", each from where the one before it stands.
ReferenceOutcome ReferenceScan(const std::vector<uint8_t>& file);

}  // namespace sgedit::testing
