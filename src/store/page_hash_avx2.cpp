// SPDX-License-Identifier: MIT
// The page hash of the digest compiled for AVX2, which hashes about eight
// times as fast as the SSE2 that every x86-64 has; file_digest.cpp chooses it
// on a processor that has it. XXH3 gives the same hash on any vectors. This
// file is compiled on its own (not in a unity build), for its own xxHash.
#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <span>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#define XXH_INLINE_ALL
#define XXH_VECTOR XXH_AVX2
#include <xxhash.h>

namespace sgedit {

uint64_t HashPageAvx2(int64_t page, std::span<const uint8_t> bytes) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), static_cast<XXH64_hash_t>(page));
}

}  // namespace sgedit

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif
