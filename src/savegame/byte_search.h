// SPDX-License-Identifier: MIT
// Fast searches over blocks of a saved game.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace sgedit {

// A byte value expected at a fixed distance from a candidate position.
struct Probe {
  int32_t offset;
  uint8_t value;
};

// Three probes that together pick out candidates for one kind of match. A
// kind that needs fewer repeats one of them. The first looks at the candidate
// itself (offset 0). The first two are tested at every position and the
// third only where they hold, so the two whose values are the rarest in a
// saved game come first.
using ProbeSet = std::array<Probe, 3>;

// The first q in [begin, end) at which every probe of at least one of the
// (at most three) sets holds: q[offset] == value. Gives end when there is
// none. Reads as far before begin and past end as the probes reach. Uses the
// widest vectors the processor has.
const uint8_t* FindProbed(const uint8_t* begin, const uint8_t* end, std::span<const ProbeSet> sets);

// The same search on the vectors every processor of the target has: what
// FindProbed falls back to.
const uint8_t* FindProbedPortable(const uint8_t* begin, const uint8_t* end,
                                  std::span<const ProbeSet> sets);

// The first q in [begin, end) where the name stands followed by a zero byte;
// end when there is none. Reads up to name.size() bytes past end. The byte
// before q plays no part, so a name also matches as the end of a longer one.
const uint8_t* FindTerminatedName(const uint8_t* begin, const uint8_t* end, std::string_view name);

}  // namespace sgedit
