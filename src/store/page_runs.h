// SPDX-License-Identifier: MIT
// The pages of the saved game that a commit or a repair changes, read whole:
// the bytes to write come from them, the bytes to compare with, and the
// change of the file's digest (the pages' hashes before and after). Pages
// next to each other form one run, read with one call.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/file_system.h"
#include "savegame/save_file.h"

namespace sgedit {

struct PageRun {
  int64_t first = 0;  // a multiple of the digest's page size
  std::vector<uint8_t> read_bytes;
  // What the writes put there: a commit's new bytes, or, when a repair
  // undoes a journal, the old bytes it gives back.
  std::vector<uint8_t> bytes_to_write;

  uint8_t& AsRead(int64_t offset) { return read_bytes[static_cast<size_t>(offset - first)]; }
  uint8_t& ToWrite(int64_t offset) { return bytes_to_write[static_cast<size_t>(offset - first)]; }
};

// One write: [first, first + size) of run `run`.
struct Stretch {
  size_t run = 0;
  int64_t first = 0;
  size_t size = 0;
};

enum class Side { kAsRead, kToWrite };

// The changed pages and the writes of one change, given its bytes (staged
// bytes or journal entries: anything with an offset) in ascending order of
// offset, each within the file.
class PageRuns {
 public:
  template <typename Byte>
  PageRuns(std::span<const Byte> bytes, int64_t file_length) : file_length_(file_length) {
    for (size_t i = 0; i < bytes.size();) {
      size_t j = i;
      while (j + 1 < bytes.size() && bytes[j + 1].offset - bytes[j].offset <= kLargestGap) ++j;
      AddStretch(bytes[i].offset, bytes[j].offset);
      i = j + 1;
    }
  }

  // Reads every run as the file holds it now; bytes_to_write start as a copy.
  platform::Failure Read(SaveGame& save_game);
  // Whether the file still holds every run's bytes as read (a fresh read).
  platform::Failure StillHoldsWhatWasRead(SaveGame& save_game, bool& holds);

  // The run holding each offset, asked for in ascending order, found in one
  // pass (here, so that the loops over every byte of a change inline it).
  PageRun& Holding(int64_t offset) {
    while (runs_[holding_].first + static_cast<int64_t>(runs_[holding_].read_bytes.size()) <=
           offset) {
      ++holding_;
    }
    return runs_[holding_];
  }

  // In ascending order; every byte of the change lies in one of them.
  std::vector<PageRun>& Runs() { return runs_; }

  // Writes one side of every stretch, without a flush.
  platform::Failure Write(SaveGame& save_game, Side side) const;
  // Whether the stretches hold that side now (a fresh read).
  platform::Failure Holds(SaveGame& save_game, Side side, bool& holds) const;

  // What the file's digest gains when the bytes to write replace those read.
  uint64_t DigestChange() const;

 private:
  // Staged bytes this close together are written as one stretch, the bytes
  // between them written back as they were read a moment before: Show Map's
  // cells, every fourth byte of 65533, become one write instead of 16384.
  static constexpr int64_t kLargestGap = 16;

  // The stretch [first, last], after every one before it.
  void AddStretch(int64_t first, int64_t last);

  int64_t file_length_;
  std::vector<PageRun> runs_;
  std::vector<Stretch> stretches_;
  size_t holding_ = 0;
};

}  // namespace sgedit
