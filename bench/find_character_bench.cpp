// SPDX-License-Identifier: MIT
// FindCharacter against the baseline of reading the same file in 1 MiB blocks
// and searching it with memmem for the name and its zero byte. Each iteration
// times both, so the ratio compares them under the same conditions in the
// same run.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "bench_support.h"
#include "console/console.h"
#include "editors/character/character_lookup.h"
#include "savegame/structure_scan.h"
#include "testing/scripted_keys.h"

namespace sgedit::bench {
namespace {

constexpr std::string_view kName = "Elowen Brightwater";

enum class Placement { kAbsent, kBeforeLsUse };

void BM_FindCharacter(benchmark::State& state, Placement placement) {
  const size_t size = static_cast<size_t>(state.range(0)) << 20;
  const std::string& path =
      GameFile(size, testing::Filler::kRandom, placement == Placement::kBeforeLsUse ? kName : "");
  SaveGame save_game;
  if (save_game.OpenSaveGame(path)) throw std::runtime_error("cannot open " + path);
  LocatedRecords records;
  ScanProgress unseen;
  if (ScanSaveGame(save_game, records, unseen).result != ScanResult::kAccepted) {
    throw std::runtime_error("scan rejected");
  }
  const std::string needle = std::string(kName) + '\0';
  const int32_t expected = placement == Placement::kBeforeLsUse
                               ? records.UseTagPos - static_cast<int32_t>(needle.size())
                               : 0;
  CharacterLookup lookup;
  AgainstBaseline timing;
  for (auto _ : state) {
    testing::ScriptedKeys keys;
    keys.Type(kName);
    keys.Add(keys::kEnter);
    Console console(keys);
    timing.Time(
        state, [&] { benchmark::DoNotOptimize(PreadMemmem(path, needle)); },
        [&] {
          FindCharacter(console, save_game, records, lookup);
          benchmark::DoNotOptimize(lookup.CharacterPos);
        });
    if (lookup.CharacterPos != expected) throw std::runtime_error("wrong position");
  }
  timing.Report(state, size);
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
