// SPDX-License-Identifier: MIT

#include "savegame/block_window.h"

#include <new>
#include <span>

namespace sgedit {

// Reads start at page-aligned offsets of the file into a page-aligned buffer:
// pread is at its fastest so.
// (clang-format's versions disagree on the space after an operator's name.)
// clang-format off
void BlockWindow::Free::operator()(uint8_t* p) const {
  ::operator delete(p, std::align_val_t{kScanMargin});
}
// clang-format on

platform::Failure BlockWindow::Load(const SaveGame& save_game, int64_t block_start) {
  start_ = block_start;
  const int64_t first = block_start - kScanMargin;
  const int64_t size = window_size_ + 2 * kScanMargin;
  if (!save_game.MapBlock(first, static_cast<size_t>(size), mapped_)) {
    base_ = mapped_.Data();
    return std::nullopt;
  }
  mapped_.Unmap();
  if (!buffer_) {
    // clang-format off
    buffer_.reset(static_cast<uint8_t*>(
        ::operator new(static_cast<size_t>(size), std::align_val_t{kScanMargin})));
    // clang-format on
  }
  base_ = buffer_.get();
  return save_game.LoadBlock(first, std::span<uint8_t>(buffer_.get(), static_cast<size_t>(size)));
}

platform::Failure BlockWindow::RunGuarded(const std::function<void()>& body) const {
  if (!mapped_.IsMapped()) {
    body();
    return std::nullopt;
  }
  return platform::RunUnderFaultGuard(mapped_, body);
}

}  // namespace sgedit
