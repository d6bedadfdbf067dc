// SPDX-License-Identifier: MIT

#include "store/background_digest.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "store/file_digest.h"

namespace sgedit {
namespace {

// Each thread reads a piece into a buffer that stays in its core's cache
// while the piece is hashed; pieces go to whichever thread is free.
constexpr int64_t kPieceSize = 256 * 1024;
constexpr int kThreads = 2;

}  // namespace

BackgroundDigest::BackgroundDigest(const SaveGame& save_game)
    : save_game_(save_game),
      file_length_(save_game.SaveGameLength()),
      pieces_((file_length_ + kPieceSize - 1) / kPieceSize) {
  const auto threads = static_cast<int>(std::clamp<int64_t>(pieces_, 1, kThreads));
  try {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { HashPieces(); });
  } catch (const std::system_error&) {
    // With one thread the pieces take longer; with none there is no digest.
  }
}

BackgroundDigest::~BackgroundDigest() { stopping_ = true; }

void BackgroundDigest::HashPieces() {
  std::vector<uint8_t> piece(static_cast<size_t>(std::min(kPieceSize, file_length_)));
  for (;;) {
    const int64_t at = next_piece_.fetch_add(1) * kPieceSize;
    if (at >= file_length_ || stopping_) return;
    const auto size = static_cast<size_t>(std::min(kPieceSize, file_length_ - at));
    if (save_game_.LoadBlock(at, std::span(piece).first(size))) {
      stopping_ = true;  // the digest cannot be had: the other thread may stop too
      return;
    }
    sum_.fetch_add(HashPages(at, std::span(piece).first(size), file_length_),
                   std::memory_order_relaxed);
    hashed_pieces_.fetch_add(1, std::memory_order_relaxed);
  }
}

std::optional<uint64_t> BackgroundDigest::Wait() {
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  if (hashed_pieces_.load() != pieces_) return std::nullopt;
  return sum_.load();
}

}  // namespace sgedit
