// SPDX-License-Identifier: MIT

#include "savegame/block_scan.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <vector>

namespace sgedit {
namespace {

// The candidates the second thread keeps for one block. Real saved games
// have a few dozen per block; past this many, the scanning thread filters the
// rest of the block itself, so that memory stays small whatever the file.
constexpr size_t kKeptCandidates = 4096;

// The bytes of a block the window holds when the stretch [from, end) is
// scanned: a stretch that ends within its first block is read only up to its
// end, rounded up to a whole page, so that a small file is not scanned
// through a megabyte of zeroes.
int64_t WindowSizeFor(int64_t from, int64_t end) {
  const int64_t first_block = from - from % kBlockSize;
  const int64_t pages = (end - first_block + kScanMargin - 1) / kScanMargin;
  return std::min(pages * kScanMargin, kBlockSize);
}

// A block read and filtered ahead by the second thread.
struct FilteredBlock {
  BlockWindow window{kBlockSize};
  platform::Failure read_failure;
  bool cut_short = false;           // a mapped page was gone: the block holds nothing sure
  std::vector<int64_t> candidates;  // in file order
  int64_t filtered_to = 0;          // the candidates cover the block up to here
};

// The second thread: reads and filters every other block of the stretch,
// from the second on, one block ahead of the scanning thread, which takes
// each in turn and hands it back.
class FilterAhead {
 public:
  FilterAhead(const SaveGame& save_game, const CandidateFilter& filter, int64_t first_block,
              int64_t end)
      : save_game_(save_game),
        filter_(filter),
        first_block_(first_block),
        end_(end),
        thread_([this] { Run(); }) {}
  // Ends the second thread wherever it is (it finishes a block it is
  // filling); the thread is joined as it is destroyed.
  ~FilterAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
  }
  FilterAhead(const FilterAhead&) = delete;
  FilterAhead& operator=(const FilterAhead&) = delete;

  // The next block of the second thread's, once it is filtered.
  const FilteredBlock& Take() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return filled_; });
    return block_;
  }
  void HandBack() {
    {
      std::lock_guard lock(mutex_);
      filled_ = false;
    }
    changed_.notify_all();
  }

 private:
  // The stop is a flag under the mutex rather than the thread's stop token: a
  // condition_variable_any wait on the token now and then missed the request
  // (with winpthreads, under Wine), and the join waited for ever.
  void Run() {
    block_.candidates.reserve(kKeptCandidates);
    for (int64_t start = first_block_ + kBlockSize; start < end_; start += 2 * kBlockSize) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !filled_ || stopping_; });
        if (stopping_) return;
      }
      Fill(start, std::min(start + kBlockSize, end_));
      {
        std::lock_guard lock(mutex_);
        filled_ = true;
      }
      changed_.notify_all();
    }
  }

  void Fill(int64_t start, int64_t block_end) {
    block_.read_failure = block_.window.Load(save_game_, start);
    block_.candidates.clear();
    block_.filtered_to = start;
    const platform::Failure cut = block_.window.RunGuarded([&] { Filter(start, block_end); });
    block_.cut_short = cut.has_value();
    if (cut) block_.read_failure = cut;
  }

  // The candidates need no room beyond what was reserved for them, so a
  // mapped read cut short leaves nothing half done here.
  void Filter(int64_t start, int64_t block_end) {
    const BlockWindow& window = block_.window;
    int64_t q = start;
    while (q < block_end && block_.candidates.size() < kKeptCandidates) {
      const uint8_t* hit = filter_(window.At(q), window.At(block_end));
      if (hit == window.At(block_end)) {
        q = block_end;
      } else {
        block_.candidates.push_back(window.OffsetOf(hit));
        q = block_.candidates.back() + 1;
      }
    }
    block_.filtered_to = q;
  }

  const SaveGame& save_game_;
  const CandidateFilter& filter_;
  const int64_t first_block_;
  const int64_t end_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool filled_ = false;  // block_ waits for the scanning thread
  bool stopping_ = false;
  FilteredBlock block_;
  std::jthread thread_;  // last: it starts once the rest is ready, and is joined first
};

// The first offset p >= from at which a dot is due: p + 1 is a multiple of
// the interval.
int64_t FirstDotAt(int64_t from) {
  return (from + kProgressInterval) / kProgressInterval * kProgressInterval - 1;
}

// What the scanning thread does with a loaded block: the candidates found
// ahead first, then its own filtering of the rest, each candidate tested
// after the dots due up to it.
class Walker {
 public:
  Walker(int64_t from, const ProgressDot& dot, const CandidateFilter& filter,
         const CandidateTest& test)
      : next_dot_(FirstDotAt(from)), dot_(dot), filter_(filter), test_(test) {}

  // Walks [p, block_end) of the window, whose candidates in [p, filtered_to)
  // were found ahead; gives the match's offset, or -1.
  int64_t Walk(const BlockWindow& window, int64_t p, int64_t block_end,
               std::span<const int64_t> found_ahead, int64_t filtered_to) {
    for (const int64_t candidate : found_ahead) {
      DotsUpTo(candidate);
      if (test_(window.At(candidate), candidate)) return candidate;
    }
    for (p = std::max(p, filtered_to); p < block_end;) {
      DotsUpTo(p);
      const int64_t stop = std::min(block_end, next_dot_);
      const uint8_t* hit = filter_(window.At(p), window.At(stop));
      if (hit == window.At(stop)) {
        p = stop;
        continue;
      }
      const int64_t candidate = window.OffsetOf(hit);
      if (test_(hit, candidate)) return candidate;
      p = candidate + 1;
    }
    return -1;
  }

  // Shows the dots due before the byte at offset is looked at.
  void DotsUpTo(int64_t offset) {
    for (; next_dot_ <= offset; next_dot_ += kProgressInterval) dot_();
  }

 private:
  int64_t next_dot_;
  const ProgressDot& dot_;
  const CandidateFilter& filter_;
  const CandidateTest& test_;
};

}  // namespace

int64_t ScanWithProgress(SaveGame& save_game, int64_t from, int64_t end, const ProgressDot& dot,
                         const CandidateFilter& filter, const CandidateTest& test) {
  if (from >= end) return -1;
  const int64_t first_block = from - from % kBlockSize;
  const int64_t blocks = (end - first_block + kBlockSize - 1) / kBlockSize;
  Walker walker(from, dot, filter, test);
  BlockWindow own(WindowSizeFor(from, end));
  std::optional<FilterAhead> ahead;
  try {
    if (blocks > 1) ahead.emplace(save_game, filter, first_block, end);
  } catch (const std::system_error&) {
    // No thread to be had: this one reads every block.
  }
  // Walk holds nothing that needs its destructor while it reads a window,
  // and keeps what it finds in found, outside: a page that is gone leaves it
  // at that read (platform/mapped_file.h).
  for (int64_t k = 0; k < blocks; ++k) {
    const int64_t start = first_block + k * kBlockSize;
    const int64_t block_end = std::min(start + kBlockSize, end);
    const int64_t p = std::max(from, start);
    int64_t found = -1;
    platform::Failure cut;
    if (k % 2 == 0 || !ahead) {
      save_game.NoteReadFailure(own.Load(save_game, start));
      cut = own.RunGuarded([&] { found = walker.Walk(own, p, block_end, {}, p); });
    } else {
      const FilteredBlock& block = ahead->Take();
      save_game.NoteReadFailure(block.read_failure);
      // A page of it was gone: nothing in it is sure.
      if (block.cut_short) return -1;
      cut = block.window.RunGuarded([&] {
        found = walker.Walk(block.window, p, block_end, block.candidates, block.filtered_to);
      });
      ahead->HandBack();
    }
    if (cut) {
      save_game.NoteReadFailure(cut);
      return -1;
    }
    if (found >= 0) return found;
  }
  walker.DotsUpTo(end - 1);
  return -1;
}

}  // namespace sgedit
