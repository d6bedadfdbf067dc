#include "savegame/block_scan.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>

namespace sgedit {
namespace {

// 1 MiB blocks, each read with a margin of one page on either side into a
// page-aligned buffer, so that every read starts at a page-aligned offset
// of the file: pread is at its fastest so. A stretch that ends within its
// first block reads only up to its end, rounded up to a whole page, so that
// a small file is not scanned through a megabyte of zeroes.
constexpr int64_t kBlockSize = 1 << 20;

// The bytes of a block the window holds when the stretch [from, end) is
// scanned.
int64_t WindowSizeFor(int64_t from, int64_t end) {
  const int64_t first_block = from - from % kBlockSize;
  const int64_t pages = (end - first_block + kScanMargin - 1) / kScanMargin;
  return std::min(pages * kScanMargin, kBlockSize);
}

class BlockWindow {
 public:
  BlockWindow(SaveGame& save_game, int64_t window_size)
      : save_game_(save_game),
        window_size_(window_size),
        buffer_(static_cast<uint8_t*>(::operator new (
            static_cast<size_t>(window_size + 2 * kScanMargin), std::align_val_t{kScanMargin}))) {}

  void Load(int64_t block_start) {
    start_ = block_start;
    save_game_.ReadBlock(
        block_start - kScanMargin,
        std::span<uint8_t>(buffer_.get(), static_cast<size_t>(window_size_ + 2 * kScanMargin)));
  }
  const uint8_t* At(int64_t offset) const {
    return buffer_.get() + kScanMargin + (offset - start_);
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { ::operator delete (p, std::align_val_t{kScanMargin}); }
  };
  SaveGame& save_game_;
  int64_t window_size_;
  std::unique_ptr<uint8_t, Free> buffer_;
  int64_t start_ = 0;
};

// The first offset p >= from at which a dot is due: p + 1 is a multiple of
// the interval.
int64_t FirstDotAt(int64_t from) {
  return (from + kProgressInterval) / kProgressInterval * kProgressInterval - 1;
}

}  // namespace

int64_t ScanWithProgress(SaveGame& save_game, int64_t from, int64_t end, const ProgressDot& dot,
                         const StretchSearch& search) {
  if (from >= end) return -1;
  BlockWindow window(save_game, WindowSizeFor(from, end));
  int64_t next_dot = FirstDotAt(from);
  for (int64_t p = from; p < end;) {
    const int64_t block_start = p - p % kBlockSize;
    const int64_t block_end = std::min(block_start + kBlockSize, end);
    window.Load(block_start);
    while (p < block_end) {
      if (p == next_dot) {
        dot();
        next_dot += kProgressInterval;
      }
      const int64_t stop = std::min(block_end, next_dot);
      const uint8_t* hit = search(window.At(p), window.At(stop), p);
      if (hit != window.At(stop)) return p + (hit - window.At(p));
      p = stop;
    }
  }
  return -1;
}

}  // namespace sgedit
