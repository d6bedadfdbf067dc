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
#include <vector>

#include "savegame/block_window.h"
#include "savegame/save_file.h"

namespace sgedit {

class ScanDigest {
 public:
  explicit ScanDigest(int64_t file_length);

  // Hashes the pages of the block at block_start, which window holds whole up
  // to the end of the file, unless they were hashed already. Either thread
  // may call it, inside the window's Read.
  void HashBlock(const BlockWindow& window, int64_t block_start);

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

}  // namespace sgedit
