#include "savegame/byte_search.h"

#include <cstring>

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

void MarkAnyOf(const uint8_t* at, const Lanes& a, const Lanes& b, const Lanes& c, Lanes& marks) {
  Lanes chunk;
  Load(chunk, at);
  marks = (chunk == a) | (chunk == b) | (chunk == c);
}

// Marks the lanes at whose position the name's first and last byte and the
// zero after it stand.
void MarkNameCandidates(const uint8_t* at, size_t length, const Lanes& first, const Lanes& last,
                        Lanes& marks) {
  Lanes at_first, at_last, after;
  Load(at_first, at);
  Load(at_last, at + length - 1);
  Load(after, at + length);
  marks = (at_first == first) & (at_last == last) & (after == 0);
}

bool NameAt(const uint8_t* at, std::string_view name) {
  return std::memcmp(at, name.data(), name.size()) == 0 && at[name.size()] == 0;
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

}  // namespace

const uint8_t* FindAnyOf(const uint8_t* begin, const uint8_t* end, uint8_t a, uint8_t b,
                         uint8_t c) {
  const Lanes va = Lanes{} + a;
  const Lanes vb = Lanes{} + b;
  const Lanes vc = Lanes{} + c;
  return FindFirst(
      begin, end, [&](const uint8_t* at, Lanes& marks) { MarkAnyOf(at, va, vb, vc, marks); },
      [&](const uint8_t* at) { return *at == a || *at == b || *at == c; });
}

const uint8_t* FindTerminatedName(const uint8_t* begin, const uint8_t* end, std::string_view name) {
  // Few positions of a real file, or of random bytes, pass the three-byte
  // test; only those are compared in full.
  const Lanes first = Lanes{} + static_cast<uint8_t>(name.front());
  const Lanes last = Lanes{} + static_cast<uint8_t>(name.back());
  return FindFirst(
      begin, end,
      [&](const uint8_t* at, Lanes& marks) {
        MarkNameCandidates(at, name.size(), first, last, marks);
      },
      [&](const uint8_t* at) { return NameAt(at, name); });
}

}  // namespace sgedit
