// "Show Map" (16384 single-byte writes, one flush) beside writing the same
// 64 KiB area with one pwrite and one flush.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

#include "bench_support.h"
#include "console/console.h"
#include "editors/map/map_reveal.h"

namespace sgedit::bench {
namespace {

// Times the editor's map reveal and a single bulk write as two separate benchmarks, each with its
// own loop. Both ask GameFile for the same 1 MiB game and so write to the same file within a run.
// Opening the file stays outside the loops, while the scripted keys and console are rebuilt in
// every timed iteration.
void BM_RevealMap(benchmark::State& state) {
  const std::string& path = GameFile(1 << 20, testing::Filler::kZeros);
  SaveGame save_game;
  if (save_game.OpenSaveGame(path)) throw std::runtime_error("cannot open " + path);
  for (auto _ : state) {
    ScriptedKeys keys{"Y", " "};
    Console console(keys);
    RevealMap(console, save_game);
  }
}
BENCHMARK(BM_RevealMap)->Unit(benchmark::kMillisecond);

void BM_RevealMapBaseline(benchmark::State& state) {
  const std::string& path = GameFile(1 << 20, testing::Filler::kZeros);
  const int fd = open(path.c_str(), O_RDWR);
  std::vector<char> area(65536, '\xFF');
  for (auto _ : state) {
    // A short write counts as a failure too. The fsync is inside the loop so that each iteration
    // pays for its own flush.
    if (pwrite(fd, area.data(), area.size(), 131108) != static_cast<ssize_t>(area.size()) ||
        fsync(fd) != 0) {
      throw std::runtime_error("write failed");
    }
  }
  close(fd);
}
BENCHMARK(BM_RevealMapBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sgedit::bench
