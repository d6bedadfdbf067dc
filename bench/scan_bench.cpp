// ScanSaveGame against the baseline of reading the same file in 1 MiB blocks
// and searching it for "LS_REG" with memmem. Each iteration times both, so
// the ratio compares them under the same conditions in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "bench_files.h"
#include "console/console.h"
#include "savegame/structure_scan.h"

namespace sgedit::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ScanSaveGame(benchmark::State& state, testing::Filler filler) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const std::string& path = GameFile(size, filler);
  SaveGame save_game;
  if (save_game.OpenSaveGame(path)) throw std::runtime_error("cannot open " + path);
  ScriptedKeys keys;
  Console console(keys);
  LocatedRecords records;
  double scan_seconds = 0;
  double baseline_seconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(PreadMemmem(path, "LS_REG"));
    const auto t1 = Clock::now();
    if (!ScanSaveGame(console, save_game, records)) throw std::runtime_error("scan rejected");
    benchmark::DoNotOptimize(records.RegTagPos);
    const auto t2 = Clock::now();
    baseline_seconds += Seconds(t1 - t0);
    scan_seconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const double bytes = static_cast<double>(size) * static_cast<double>(state.iterations());
  state.counters["scan_GB/s"] = bytes / scan_seconds / 1e9;
  state.counters["baseline_GB/s"] = bytes / baseline_seconds / 1e9;
  state.counters["scan/baseline"] = scan_seconds / baseline_seconds;
}

BENCHMARK_CAPTURE(BM_ScanSaveGame, random_filler, testing::Filler::kRandom)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanSaveGame, non_matching_filler, testing::Filler::kNonMatching)
    ->Arg(1)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sgedit::bench

BENCHMARK_MAIN();
