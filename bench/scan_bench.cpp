// SPDX-License-Identifier: MIT
// ScanSaveGame against the baseline of reading the same file in 1 MiB blocks
// and searching it for "LS_REG" with memmem. Each iteration times both, so
// the ratio compares them under the same conditions in the same run.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "bench_support.h"
#include "console/console.h"
#include "savegame/structure_scan.h"

namespace sgedit::bench {
namespace {

void BM_ScanSaveGame(benchmark::State& state, testing::Filler filler, bool records_last) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const std::string& path = GameFile(size, filler, {}, records_last);
  SaveGame save_game;
  if (save_game.OpenSaveGame(path)) throw std::runtime_error("cannot open " + path);
  ScanProgress unseen;
  LocatedRecords records;
  AgainstBaseline timing;
  for (auto _ : state) {
    timing.Time(
        state, [&] { benchmark::DoNotOptimize(PreadMemmem(path, "LS_REG")); },
        [&] {
          if (ScanSaveGame(save_game, records, unseen).result != ScanResult::kAccepted) {
            throw std::runtime_error("scan rejected");
          }
          benchmark::DoNotOptimize(records.RegTagPos);
        });
  }
  timing.Report(state, size);
}

BENCHMARK_CAPTURE(BM_ScanSaveGame, random_filler, testing::Filler::kRandom, false)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Every byte of the filler tested for a tag and both kinds of record.
BENCHMARK_CAPTURE(BM_ScanSaveGame, random_filler_records_last, testing::Filler::kRandom, true)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanSaveGame, non_matching_filler, testing::Filler::kNonMatching, false)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sgedit::bench

BENCHMARK_MAIN();
