#include "savegame/byte_search.h"

#include <cstring>
#include <stdexcept>

namespace sgedit {
namespace {

// Portable vector code: one SSE2 or NEON register of lanes, four of them a
// step. (Vectors wider than the target's registers compile to byte code.)
// Vectors go by reference, which keeps the code independent of how a target
// passes them.
constexpr int kLanes = 16;
constexpr int kStep = 4 * kLanes;
using Lanes = uint8_t __attribute__((vector_size(kLanes)));
using Words = uint64_t __attribute__((vector_size(kLanes)));

void Load(Lanes& lanes, const uint8_t* at) { std::memcpy(&lanes, at, kLanes); }

bool Any(const Lanes& marks) {
  const auto words = reinterpret_cast<Words>(marks);
  return (words[0] | words[1]) != 0;
}

// The first position in [begin, end) that accepts. Steps in which mark sets
// no lane hold no such position and are skipped whole; the others, and the
// tail shorter than a step, are tried byte by byte.
template <typename Mark, typename Accept>
const uint8_t* FindFirst(const uint8_t* begin, const uint8_t* end, Mark mark, Accept accept) {
  const uint8_t* p = begin;
  for (; end - p >= kStep; p += kStep) {
    Lanes m0, m1, m2, m3;
    mark(p, m0);
    mark(p + kLanes, m1);
    mark(p + 2 * kLanes, m2);
    mark(p + 3 * kLanes, m3);
    if (!Any(m0 | m1 | m2 | m3)) continue;
    for (int k = 0; k < kStep; ++k) {
      if (accept(p + k)) return p + k;
    }
  }
  for (; p < end; ++p) {
    if (accept(p)) return p;
  }
  return end;
}

// A probe with its value in every lane.
struct LaneProbe {
  int32_t offset;
  Lanes value;
};

// Marks the lanes at whose position all three probes hold.
void MarkProbed(const uint8_t* at, const LaneProbe* probes, Lanes& marks) {
  Lanes a, b, c;
  Load(a, at + probes[0].offset);
  Load(b, at + probes[1].offset);
  Load(c, at + probes[2].offset);
  marks = (a == probes[0].value) & (b == probes[1].value) & (c == probes[2].value);
}

bool Holds(const uint8_t* at, const ProbeSet& set) {
  return at[set[0].offset] == set[0].value && at[set[1].offset] == set[1].value &&
         at[set[2].offset] == set[2].value;
}

// The number of sets fixed at compile time keeps every probe's value in a
// register.
template <size_t kSets>
const uint8_t* FindProbedIn(const uint8_t* begin, const uint8_t* end, const ProbeSet* sets) {
  LaneProbe lanes[kSets][3];
  for (size_t s = 0; s < kSets; ++s) {
    for (int i = 0; i < 3; ++i) lanes[s][i] = {sets[s][i].offset, Lanes{} + sets[s][i].value};
  }
  return FindFirst(
      begin, end,
      [&](const uint8_t* at, Lanes& marks) {
        MarkProbed(at, lanes[0], marks);
        for (size_t s = 1; s < kSets; ++s) {
          Lanes more;
          MarkProbed(at, lanes[s], more);
          marks |= more;
        }
      },
      [&](const uint8_t* at) {
        for (size_t s = 0; s < kSets; ++s) {
          if (Holds(at, sets[s])) return true;
        }
        return false;
      });
}

bool NameAt(const uint8_t* at, std::string_view name) {
  return std::memcmp(at, name.data(), name.size()) == 0 && at[name.size()] == 0;
}

}  // namespace

const uint8_t* FindProbed(const uint8_t* begin, const uint8_t* end,
                          std::span<const ProbeSet> sets) {
  switch (sets.size()) {
    case 0:
      return end;
    case 1:
      return FindProbedIn<1>(begin, end, sets.data());
    case 2:
      return FindProbedIn<2>(begin, end, sets.data());
    case 3:
      return FindProbedIn<3>(begin, end, sets.data());
  }
  throw std::invalid_argument("FindProbed takes at most three probe sets");
}

const uint8_t* FindTerminatedName(const uint8_t* begin, const uint8_t* end, std::string_view name) {
  // Few positions of a real file, or of random bytes, show the name's first
  // and last byte and the zero after it; only those are compared in full.
  const auto size = static_cast<int32_t>(name.size());
  const ProbeSet probes = {{{0, static_cast<uint8_t>(name.front())},
                            {size - 1, static_cast<uint8_t>(name.back())},
                            {size, 0}}};
  for (const uint8_t* at = begin;; ++at) {
    at = FindProbed(at, end, std::span(&probes, 1));
    if (at == end || NameAt(at, name)) return at;
  }
}

}  // namespace sgedit
