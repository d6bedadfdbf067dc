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

}  // namespace

const uint8_t* FindAnyOf(const uint8_t* begin, const uint8_t* end, uint8_t a, uint8_t b,
                         uint8_t c) {
  const Lanes va = Lanes{} + a;
  const Lanes vb = Lanes{} + b;
  const Lanes vc = Lanes{} + c;
  const uint8_t* p = begin;
  for (; end - p >= kStep; p += kStep) {
    Lanes m0, m1, m2, m3;
    MarkAnyOf(p, va, vb, vc, m0);
    MarkAnyOf(p + kLanes, va, vb, vc, m1);
    MarkAnyOf(p + 2 * kLanes, va, vb, vc, m2);
    MarkAnyOf(p + 3 * kLanes, va, vb, vc, m3);
    if (Any(m0 | m1 | m2 | m3)) break;
  }
  for (; p < end; ++p) {
    if (*p == a || *p == b || *p == c) return p;
  }
  return end;
}

const uint8_t* FindTerminatedName(const uint8_t* begin, const uint8_t* end, std::string_view name) {
  const size_t length = name.size();
  // Few positions of a real file, or of random bytes, pass the three-byte
  // test; only those are compared in full.
  const Lanes first = Lanes{} + static_cast<uint8_t>(name.front());
  const Lanes last = Lanes{} + static_cast<uint8_t>(name.back());
  const uint8_t* p = begin;
  for (; end - p >= kStep; p += kStep) {
    Lanes m0, m1, m2, m3;
    MarkNameCandidates(p, length, first, last, m0);
    MarkNameCandidates(p + kLanes, length, first, last, m1);
    MarkNameCandidates(p + 2 * kLanes, length, first, last, m2);
    MarkNameCandidates(p + 3 * kLanes, length, first, last, m3);
    if (!Any(m0 | m1 | m2 | m3)) continue;
    for (int k = 0; k < kStep; ++k) {
      if (NameAt(p + k, name)) return p + k;
    }
  }
  for (; p < end; ++p) {
    if (NameAt(p, name)) return p;
  }
  return end;
}

}  // namespace sgedit
