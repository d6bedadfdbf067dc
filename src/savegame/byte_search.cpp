#include "savegame/byte_search.h"

#include <cstring>

namespace sgedit {
namespace {

// Portable vector code: the compiler maps it onto SSE2, AVX2 or NEON.
constexpr int kLanes = 32;
using Lanes = uint8_t __attribute__((vector_size(kLanes)));
using Words = uint64_t __attribute__((vector_size(kLanes)));

bool AnyOf(const uint8_t* data, Lanes a, Lanes b, Lanes c) {
  Lanes chunk;
  std::memcpy(&chunk, data, kLanes);
  const auto hits = reinterpret_cast<Words>((chunk == a) | (chunk == b) | (chunk == c));
  uint64_t any = 0;
  for (int i = 0; i < kLanes / 8; ++i) any |= hits[i];
  return any != 0;
}

}  // namespace

const uint8_t* FindAnyOf(const uint8_t* begin, const uint8_t* end, uint8_t a, uint8_t b,
                         uint8_t c) {
  const Lanes va = Lanes{} + a;
  const Lanes vb = Lanes{} + b;
  const Lanes vc = Lanes{} + c;
  const uint8_t* p = begin;
  while (end - p >= kLanes && !AnyOf(p, va, vb, vc)) p += kLanes;
  for (; p < end; ++p) {
    if (*p == a || *p == b || *p == c) return p;
  }
  return end;
}

}  // namespace sgedit
