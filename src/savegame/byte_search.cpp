// SPDX-License-Identifier: MIT

#include "savegame/byte_search.h"

#include <cstring>
#include <stdexcept>

namespace sgedit {
namespace {

// The search goes 64 bytes a step, as four registers of 16 lanes (SSE2,
// NEON) or two of 32 (AVX2). Vectors wider than the target's registers
// compile to narrower code; vectors go by reference, which keeps the code
// independent of how a target passes them.
constexpr int kStep = 64;

// The bytes searched are mostly the file's pages mapped from the page cache,
// far from the core's caches. The processor's own prefetch does not reach
// across a 4 KiB page, so each step asks for the bytes a page ahead; at
// 1 GiB that makes the search about a tenth faster. A prefetch never faults,
// also past the end of a mapping.
constexpr int kPrefetchAhead = 4096;

template <int kWidth>
struct Lanes;
template <>
struct Lanes<16> {
  using Bytes = uint8_t __attribute__((vector_size(16)));
};
template <>
struct Lanes<32> {
  using Bytes = uint8_t __attribute__((vector_size(32)));
};

template <typename Bytes>
[[gnu::always_inline]] inline void Load(Bytes& lanes, const uint8_t* at) {
  std::memcpy(&lanes, at, sizeof(Bytes));
}

template <typename Bytes>
[[gnu::always_inline]] inline bool Any(const Bytes& marks) {
  uint64_t words[sizeof(Bytes) / 8];
  std::memcpy(words, &marks, sizeof(Bytes));
  uint64_t any = 0;
  for (uint64_t word : words) any |= word;
  return any != 0;
}

bool Holds(const uint8_t* at, const ProbeSet& set) {
  return at[set[0].offset] == set[0].value && at[set[1].offset] == set[1].value &&
         at[set[2].offset] == set[2].value;
}

// The first position in [begin, end) at which one of the sets holds. Every
// step is filtered on the first two probes of each set, the candidate bytes
// loaded once for all sets; a step where some lane passes, and the tail
// shorter than a step, are tried byte by byte on all three. The number of
// sets fixed at compile time keeps every probe's value in a register.
template <int kWidth, size_t kSets>
[[gnu::always_inline]] inline const uint8_t* FindProbedIn(const uint8_t* begin, const uint8_t* end,
                                                          const ProbeSet* sets) {
  using Bytes = typename Lanes<kWidth>::Bytes;
  Bytes firsts[kSets], seconds[kSets];
  int32_t second_offsets[kSets];
  for (size_t s = 0; s < kSets; ++s) {
    firsts[s] = Bytes{} + sets[s][0].value;
    seconds[s] = Bytes{} + sets[s][1].value;
    second_offsets[s] = sets[s][1].offset;
  }
  const auto accept = [&](const uint8_t* at) {
    for (size_t s = 0; s < kSets; ++s) {
      if (Holds(at, sets[s])) return true;
    }
    return false;
  };
  const uint8_t* p = begin;
  for (; end - p >= kStep; p += kStep) {
    // As an address, not a pointer: it may lie past the end of the bytes.
    __builtin_prefetch(
        reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + kPrefetchAhead));
    Bytes marks{};
#pragma GCC unroll 4
    for (int j = 0; j < kStep; j += kWidth) {
      Bytes candidates;
      Load(candidates, p + j);
#pragma GCC unroll 3
      for (size_t s = 0; s < kSets; ++s) {
        Bytes second;
        Load(second, p + j + second_offsets[s]);
        marks |= (candidates == firsts[s]) & (second == seconds[s]);
      }
    }
    if (!Any(marks)) continue;
    for (int k = 0; k < kStep; ++k) {
      if (accept(p + k)) return p + k;
    }
  }
  for (; p < end; ++p) {
    if (accept(p)) return p;
  }
  return end;
}

template <int kWidth>
[[gnu::always_inline]] inline const uint8_t* FindProbedWith(const uint8_t* begin,
                                                            const uint8_t* end,
                                                            std::span<const ProbeSet> sets) {
  for (const ProbeSet& set : sets) {
    if (set[0].offset != 0) throw std::invalid_argument("a probe set begins at its candidate");
  }
  switch (sets.size()) {
    case 0:
      return end;
    case 1:
      return FindProbedIn<kWidth, 1>(begin, end, sets.data());
    case 2:
      return FindProbedIn<kWidth, 2>(begin, end, sets.data());
    case 3:
      return FindProbedIn<kWidth, 3>(begin, end, sets.data());
    default:
      throw std::invalid_argument("FindProbed takes at most three probe sets");
  }
}

#if defined(__x86_64__) || defined(__i386__)
// Processors since about 2013 have AVX2, twice the lanes of the SSE2 that
// every x86-64 has; the choice is made once, on the processor the program
// runs on.
__attribute__((target("avx2"))) const uint8_t* FindProbedAvx2(const uint8_t* begin,
                                                              const uint8_t* end,
                                                              std::span<const ProbeSet> sets) {
  return FindProbedWith<32>(begin, end, sets);
}

bool HasAvx2() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2;
}
#endif

bool NameAt(const uint8_t* at, std::string_view name) {
  return std::memcmp(at, name.data(), name.size()) == 0 && at[name.size()] == 0;
}

}  // namespace

const uint8_t* FindProbed(const uint8_t* begin, const uint8_t* end,
                          std::span<const ProbeSet> sets) {
#if defined(__x86_64__) || defined(__i386__)
  if (HasAvx2()) return FindProbedAvx2(begin, end, sets);
#endif
  return FindProbedPortable(begin, end, sets);
}

const uint8_t* FindProbedPortable(const uint8_t* begin, const uint8_t* end,
                                  std::span<const ProbeSet> sets) {
  return FindProbedWith<16>(begin, end, sets);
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
