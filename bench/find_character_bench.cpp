// FindCharacter against the baseline of reading the same file in 1 MiB blocks
// and searching it with memmem for the name and its zero byte. Each iteration
// times both, so the ratio compares them under the same conditions in the
// same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "bench_files.h"
#include "console/console.h"
#include "editors/unit/character_lookup.h"
#include "savegame/structure_scan.h"

namespace sgedit::bench {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

constexpr std::string_view kName = "Elowen Brightwater";

enum class Placement { kAbsent, kBeforeLsUse };

void BM_FindCharacter(benchmark::State& state, Placement placement) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const std::string& path =
      GameFile(size, testing::Filler::kRandom, placement == Placement::kBeforeLsUse ? kName : "");
  SaveGame save_game;
  if (save_game.OpenSaveGame(path)) throw std::runtime_error("cannot open " + path);
  LocatedRecords records;
  {
    ScriptedKeys keys;
    Console console(keys);
    if (!ScanSaveGame(console, save_game, records)) throw std::runtime_error("scan rejected");
  }
  const std::string needle = std::string(kName) + '\0';
  const int32_t expected = placement == Placement::kBeforeLsUse
                               ? records.UseTagPos - static_cast<int32_t>(needle.size())
                               : 0;
  CharacterLookup lookup;
  double find_seconds = 0;
  double baseline_seconds = 0;
  for (auto _ : state) {
    ScriptedKeys keys;
    keys.Type(kName);
    keys.Add(keys::kEnter);
    Console console(keys);
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(PreadMemmem(path, needle));
    const auto t1 = Clock::now();
    FindCharacter(console, save_game, records, lookup);
    benchmark::DoNotOptimize(lookup.CharacterPos);
    const auto t2 = Clock::now();
    if (lookup.CharacterPos != expected) throw std::runtime_error("wrong position");
    baseline_seconds += Seconds(t1 - t0);
    find_seconds += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  const double bytes = static_cast<double>(size) * static_cast<double>(state.iterations());
  state.counters["scan_GB/s"] = bytes / find_seconds / 1e9;
  state.counters["baseline_GB/s"] = bytes / baseline_seconds / 1e9;
  state.counters["scan/baseline"] = find_seconds / baseline_seconds;
}

BENCHMARK_CAPTURE(BM_FindCharacter, absent, Placement::kAbsent)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindCharacter, before_ls_use, Placement::kBeforeLsUse)
    ->Arg(16)
    ->Arg(256)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sgedit::bench
