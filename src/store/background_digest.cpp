// SPDX-License-Identifier: MIT

#include "store/background_digest.h"

#include <algorithm>
#include <span>
#include <system_error>

#include "savegame/block_window.h"
#include "store/file_digest.h"

namespace sgedit {
namespace {

// A piece is one block of the scans (savegame/block_window.h), mapped or read
// into the thread's window; pieces go to whichever thread is free. Mapped,
// the pages are hashed where the file cache holds them, without a copy;
// smaller pieces cost more mappings and unmappings than they save (at 1 MiB
// the digest of 1 GiB took half as long again), larger ones hold more of the
// file mapped at once and were no faster.
constexpr int64_t kPieceSize = kBlockSize;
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
  BlockWindow window(std::min(kPieceSize, file_length_));
  for (;;) {
    const int64_t at = next_piece_.fetch_add(1) * kPieceSize;
    if (at >= file_length_ || stopping_) return;
    const auto size = static_cast<size_t>(std::min(kPieceSize, file_length_ - at));
    uint64_t hashed = 0;
    platform::Failure failure = window.Load(save_game_, at);
    // A mapped page that the file no longer holds cuts the hashing short,
    // which holds nothing that needs its destructor.
    if (!failure) {
      failure = window.RunGuarded(
          [&] { hashed = HashPages(at, std::span(window.At(at), size), file_length_); });
    }
    if (failure) {
      stopping_ = true;  // the digest cannot be had: the other thread may stop too
      return;
    }
    sum_.fetch_add(hashed, std::memory_order_relaxed);
    hashed_pieces_.fetch_add(1, std::memory_order_relaxed);
  }
}

std::optional<uint64_t> BackgroundDigest::Wait() {
  for (std::jthread& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
  if (hashed_pieces_.load() != pieces_) return std::nullopt;
  // A mapped read does not see every cut: pages beyond the new end may have
  // been hashed before it, and the page that holds the new end reads as 0
  // past it. The file's length tells.
  const auto status = save_game_.Io().StatusOf(save_game_.File());
  if (!status || status->length != file_length_) return std::nullopt;
  return sum_.load();
}

}  // namespace sgedit
