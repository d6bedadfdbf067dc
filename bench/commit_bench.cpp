// SPDX-License-Identifier: MIT
// A whole commit (checks, backup already taken, journal written and flushed,
// the bytes written and flushed) beside the least a program could do for the
// same change: read the span, write it, fsync.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "bench_support.h"
#include "store/commit.h"

namespace sgedit::bench {
namespace {

constexpr int64_t kFirstMapCell = 131108;
constexpr int kMapCells = 16384;
constexpr int64_t kUnitBytesAt = 200000;

ChangeSet MapCells(uint8_t value) {
  ChangeSet cells;
  cells.Reserve(kMapCells);
  for (int k = 0; k < kMapCells; ++k) cells.Write(kFirstMapCell + 4 * k, value);
  return cells;
}

ChangeSet UnitBytes(uint8_t value) {
  ChangeSet unit;
  unit.WriteWord(kUnitBytesAt, value);
  unit.Write(kUnitBytesAt + 17, value);
  unit.Write(kUnitBytesAt + 21, value);
  return unit;
}

void ReadWriteFsync(int fd, int64_t offset, size_t size) {
  std::vector<char> span(size);
  if (pread(fd, span.data(), size, offset) != static_cast<ssize_t>(size)) {
    throw std::runtime_error("read failed");
  }
  span[0] ^= 1;
  if (pwrite(fd, span.data(), size, offset) != static_cast<ssize_t>(size) || fsync(fd) != 0) {
    throw std::runtime_error("write failed");
  }
}

void BM_Commit(benchmark::State& state, ChangeSet (*changes)(uint8_t), int64_t first, size_t span) {
  const std::string& path = GameFile(1 << 20, testing::Filler::kZeros);
  // Beside the generated games, removed with them.
  StateDirectory store(path.substr(0, path.find_last_of('/')) + "/state");
  SaveGame save_game;
  WriteRecord save_game_record;
  if (save_game.OpenSaveGame(path)) throw std::runtime_error("cannot open " + path);
  // The backup is taken once a run, before the first commit: not timed.
  if (CommitChanges(save_game, save_game_record, store, changes(0)).result !=
      CommitResult::kWritten) {
    throw std::runtime_error("commit failed");
  }
  // The baseline writes a copy: a write to the file itself is another
  // program's change to the commit, which would then refuse to write.
  const std::string copy = path + ".baseline";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  const int fd = open(copy.c_str(), O_RDWR);
  AgainstBaseline timing;
  uint8_t value = 1;
  for (auto _ : state) {
    timing.Time(
        state, [&] { ReadWriteFsync(fd, first, span); },
        [&] {
          if (CommitChanges(save_game, save_game_record, store, changes(value++)).result !=
              CommitResult::kWritten) {
            throw std::runtime_error("commit failed");
          }
        });
  }
  close(fd);
  timing.Report(state, span);
}

BENCHMARK_CAPTURE(BM_Commit, show_map, MapCells, kFirstMapCell, 4 * (kMapCells - 1) + 1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Commit, one_unit, UnitBytes, kUnitBytesAt, 22)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sgedit::bench
