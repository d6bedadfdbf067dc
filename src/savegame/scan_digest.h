// SPDX-License-Identifier: MIT
// The digest of the whole saved game (savegame/file_digest.h), built from the
// blocks the scans load, so that it costs no pass of its own: the thread that
// loads a block hashes its pages, unless a load of it did before (each tag
// search loads again the block where the last one stopped, and the second
// thread may have read a block ahead that the search then never reached).
// The digest is a sum, so the blocks are added in whatever order they come.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "savegame/block_window.h"
#include "savegame/save_file.h"

namespace sgedit {

class ScanDigest {
 public:
  explicit ScanDigest(int64_t file_length);

  // Takes the block at block_start to hash; false when a load of it did
  // before. Either thread may call it.
  bool Claim(int64_t block_start);
  // Adds the hashes of the pages bytes holds, from file offset first on (a
  // page boundary), and counts a claimed block done.
  void Add(int64_t first, std::span<const uint8_t> bytes);
  void Done() { hashed_blocks_.fetch_add(1, std::memory_order_relaxed); }
  int64_t FileLength() const { return file_length_; }

  // Hashes the blocks no scan loaded (those after the last tag), on two
  // threads when there are several. Gives the failure of a read.
  platform::Failure HashTheRest(const SaveGame& save_game);

  // The digest, once every block of the file was hashed; nothing before.
  std::optional<uint64_t> Digest() const;

 private:
  platform::Failure HashUnloaded(const SaveGame& save_game, std::atomic<int64_t>& next_block);

  const int64_t file_length_;
  std::vector<std::atomic<bool>> claimed_;  // one for each block of the file
  std::atomic<uint64_t> sum_ = 0;
  std::atomic<int64_t> hashed_blocks_ = 0;
};

// The pages of one loaded block, hashed as the work on it reaches them, so
// that they are still in the core's cache when the filter reads them; nothing
// when the digest is null or another load of the block hashed them. The
// window holds the block whole up to the end of the file. Used inside the
// window's Read.
class BlockHashing {
 public:
  BlockHashing(ScanDigest* digest, const BlockWindow& window, int64_t block_start);
  // Hashes the pages before offset (rounded up to a whole page) not yet hashed.
  void UpTo(int64_t offset);
  // Hashes the rest of the block and counts it done.
  void Finish();

 private:
  ScanDigest* const digest_;
  const BlockWindow& window_;
  int64_t hashed_to_;
  const int64_t end_;
};

}  // namespace sgedit
