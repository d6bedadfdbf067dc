// SPDX-License-Identifier: MIT
// One block of the saved game with a margin on each side, as the scans and
// the background digest (store/background_digest.h) read it: mapped from the
// file where the system maps files, else read into a page-aligned buffer of
// its own. Either way, bytes outside the file are 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/mapped_file.h"
#include "savegame/save_file.h"

namespace sgedit {

// 4 MiB: a mapped window costs a mapping, its page faults and an unmapping
// that the other thread's core must hear of; at 1 MiB those cost more than
// the copy the mapping saves.
inline constexpr int64_t kBlockSize = 4 << 20;
inline constexpr int64_t kScanMargin = 4096;

class BlockWindow {
 public:
  // Holds window_size bytes of a block (at most kBlockSize) and the margins.
  explicit BlockWindow(int64_t window_size) : window_size_(window_size) {}

  // The block that begins at block_start, a multiple of kBlockSize. Gives the
  // failure of a read; a mapping the system refuses is no failure, the block
  // is read instead. What was loaded before is let go.
  platform::Failure Load(const SaveGame& save_game, int64_t block_start);

  // Runs body, which reads the window's bytes. A mapped window of a file that
  // has become shorter cuts body short with the failure, at the first read of
  // a page that is gone (platform/mapped_file.h says what body must not hold
  // then).
  platform::Failure RunGuarded(const std::function<void()>& body) const;

  const uint8_t* At(int64_t offset) const { return base_ + kScanMargin + (offset - start_); }
  int64_t OffsetOf(const uint8_t* at) const { return start_ + (at - At(start_)); }
  // The bytes of the block it holds from the block's start.
  int64_t WindowSize() const { return window_size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const;
  };
  int64_t window_size_;
  platform::MappedBytes mapped_;
  std::unique_ptr<uint8_t, Free> buffer_;  // allocated at the first block read
  const uint8_t* base_ = nullptr;          // the byte kScanMargin before the block
  int64_t start_ = 0;
};

}  // namespace sgedit
