// SPDX-License-Identifier: MIT

#include "savegame/scan_digest.h"

#include <algorithm>
#include <span>
#include <system_error>
#include <thread>

#include "savegame/file_digest.h"

namespace sgedit {

// Builds the digest of a whole file from blocks that arrive in any order and from more than one
// thread. A block is claimed once through its flag, a BlockHashing adds its page hashes to the
// shared sum, and Finish counts it. HashTheRest then covers the blocks left unclaimed, and Digest
// gives the sum once the count matches the number of flags. The division rounds up: two full
// blocks and one byte need three flags, an empty file none.
ScanDigest::ScanDigest(int64_t file_length)
    : file_length_(file_length),
      claimed_(static_cast<size_t>((file_length + kBlockSize - 1) / kBlockSize)) {}

bool ScanDigest::Claim(int64_t block_start) {
  // The exchange gives false to just one caller, so two threads loading the same block cannot both
  // add it to the sum.
  return !claimed_[static_cast<size_t>(block_start / kBlockSize)].exchange(
      true, std::memory_order_relaxed);
}

void ScanDigest::Add(int64_t first, std::span<const uint8_t> bytes) {
  sum_.fetch_add(HashPages(first, bytes, file_length_), std::memory_order_relaxed);
}

BlockHashing::BlockHashing(ScanDigest* digest, const BlockWindow& window, int64_t block_start)
    : digest_(digest != nullptr && digest->Claim(block_start) ? digest : nullptr),
      window_(window),
      hashed_to_(block_start),
      end_(digest_ == nullptr
               ? block_start
               : std::min(block_start + window.WindowSize(), digest_->FileLength())) {}

void BlockHashing::UpTo(int64_t offset) {
  const int64_t to =
      std::min((offset + kDigestPageSize - 1) / kDigestPageSize * kDigestPageSize, end_);
  // Also the guard for a null digest_: end_ then equals the block's start, so nothing lies ahead
  // to hash.
  if (to <= hashed_to_) return;
  digest_->Add(hashed_to_, std::span(window_.At(hashed_to_), static_cast<size_t>(to - hashed_to_)));
  hashed_to_ = to;
}

void BlockHashing::Finish() {
  if (digest_ == nullptr) return;
  UpTo(end_);
  digest_->Done();
}

platform::Failure ScanDigest::HashUnloaded(const SaveGame& save_game,
                                           std::atomic<int64_t>& next_block) {
  const auto blocks = static_cast<int64_t>(claimed_.size());
  BlockWindow window(kBlockSize);
  // Both threads draw from one counter, so neither gets a number the other had.
  for (int64_t block = next_block++; block < blocks; block = next_block++) {
    if (claimed_[static_cast<size_t>(block)].load(std::memory_order_relaxed)) continue;
    const int64_t start = block * kBlockSize;
    if (auto failure = window.Load(save_game, start)) return failure;
    BlockHashing hashing(this, window, start);
    if (auto failure = window.Read([&] { hashing.Finish(); })) return failure;
  }
  return std::nullopt;
}

platform::Failure ScanDigest::HashTheRest(const SaveGame& save_game) {
  const auto unloaded = std::count_if(claimed_.begin(), claimed_.end(), [](const auto& claimed) {
    return !claimed.load(std::memory_order_relaxed);
  });
  std::atomic<int64_t> next_block = 0;
  if (unloaded < 2) return HashUnloaded(save_game, next_block);
  // Declared before the thread that writes it, so it outlives that thread even if this one leaves
  // by an exception.
  platform::Failure second_failure;
  std::optional<std::jthread> second;
  try {
    second.emplace([&] { second_failure = HashUnloaded(save_game, next_block); });
  } catch (const std::system_error&) {
    // No thread to be had: this one hashes every block.
  }
  platform::Failure failure = HashUnloaded(save_game, next_block);
  second.reset();  // joined: its failure is in
  return failure ? failure : second_failure;
}

std::optional<uint64_t> ScanDigest::Digest() const {
  if (hashed_blocks_.load() != static_cast<int64_t>(claimed_.size())) return std::nullopt;
  return sum_.load();
}

}  // namespace sgedit
