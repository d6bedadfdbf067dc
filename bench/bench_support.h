// SPDX-License-Identifier: MIT
// What every benchmark shares: saved games generated once per run into a
// temporary directory, the pread + memmem baseline the scans are measured
// against, and the timing of a piece of work beside that baseline.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "testing/savegame_builder.h"

namespace sgedit::bench {

// A standard game of the given size (tags in its last 8 KiB) on disk. With a
// last_character, one more character whose name, with its zero byte, ends
// right before "LS_USE": the last place a name search finds it. With
// records_last, the filler comes before the city and building records too.
const std::string& GameFile(size_t size, testing::Filler filler,
                            std::string_view last_character = {}, bool records_last = false);

// Reads the file in 1 MiB blocks into a page-aligned buffer with pread and
// searches each with memmem for the needle; gives the offset of the first
// match or -1.
long long PreadMemmem(const std::string& path, std::string_view needle);

// Times the work and its baseline in every iteration, so that both run under
// the same conditions, and reports the work's time as the iteration's.
// Report() adds GB/s for both and the ratio work/baseline as counters.
class AgainstBaseline {
 public:
  template <typename Baseline, typename Work>
  void Time(benchmark::State& state, Baseline baseline, Work work) {
    const auto t0 = Clock::now();
    baseline();
    const auto t1 = Clock::now();
    work();
    const auto t2 = Clock::now();
    baseline_seconds_ += Seconds(t1 - t0);
    work_seconds_ += Seconds(t2 - t1);
    state.SetIterationTime(Seconds(t2 - t1));
  }
  void Report(benchmark::State& state, size_t bytes_per_iteration) const;

 private:
  using Clock = std::chrono::steady_clock;
  static double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

  double work_seconds_ = 0;
  double baseline_seconds_ = 0;
};

}  // namespace sgedit::bench
