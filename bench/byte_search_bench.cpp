// SPDX-License-Identifier: MIT
// The probe search alone, on a block of random bytes that stays in the cache
// as a block just read does: the widest vectors this processor has against
// the portable ones in the same iteration, for the scan's shapes of one set
// (a tag, a name) and three (a tag and both kinds of record).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <vector>

#include "bench_support.h"
#include "savegame/byte_search.h"

namespace sgedit::bench {
namespace {

constexpr size_t kBlock = 1 << 20;
// Room for the probes that reach before and after the block.
constexpr size_t kMargin = 4096;

const ProbeSet kShapes[] = {
    {{{0, 'L'}, {1, 'S'}, {5, 'E'}}},
    {{{0, 252}, {764, 4}, {0, 252}}},
    {{{0, 68}, {-7, 2}, {1, 0}}},
};

// Counts every candidate, as the scan meets them one after another.
size_t CountCandidates(decltype(&FindProbed) search, const uint8_t* begin, const uint8_t* end,
                       std::span<const ProbeSet> sets) {
  size_t count = 0;
  for (const uint8_t* at = search(begin, end, sets); at != end; at = search(at + 1, end, sets)) {
    ++count;
  }
  return count;
}

void BM_FindProbed(benchmark::State& state) {
  std::vector<uint8_t> bytes(kBlock + 2 * kMargin);
  uint64_t seed = 1;
  for (uint8_t& b : bytes) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    b = static_cast<uint8_t>(seed >> 56);
  }
  const uint8_t* const begin = bytes.data() + kMargin;
  const auto sets = std::span(kShapes).first(static_cast<size_t>(state.range(0)));
  AgainstBaseline timing;
  for (auto _ : state) {
    size_t widest = 0;
    size_t portable = 0;
    timing.Time(
        state, [&] { portable = CountCandidates(FindProbedPortable, begin, begin + kBlock, sets); },
        [&] { widest = CountCandidates(FindProbed, begin, begin + kBlock, sets); });
    if (widest != portable) state.SkipWithError("the searches disagree");
  }
  timing.Report(state, kBlock);
}

BENCHMARK(BM_FindProbed)->Arg(1)->Arg(3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sgedit::bench
