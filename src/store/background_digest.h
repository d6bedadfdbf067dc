// SPDX-License-Identifier: MIT
// The digest (store/file_digest.h) of the whole saved game, worked out on
// threads of its own once the scan has accepted the file, so that the menu
// does not wait for a pass over every byte: only a commit needs the digest,
// and the commit waits for it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "savegame/save_file.h"

namespace sgedit {

class BackgroundDigest {
 public:
  // Starts hashing the open saved game on two threads (one for a short
  // file) while its owner goes on. They take it a block at a time through a
  // BlockWindow each, mapped where the system maps files, else read. The
  // saved game must stay open while this object lives.
  explicit BackgroundDigest(const SaveGame& save_game);
  // Stops the threads at their next piece and waits for them.
  ~BackgroundDigest();
  BackgroundDigest(const BackgroundDigest&) = delete;
  BackgroundDigest& operator=(const BackgroundDigest&) = delete;

  // Waits for the threads: the digest, or nothing when a read failed, the
  // file became shorter (a mapped page gone, or its length now), or no thread
  // could be started (the commit then reads the file itself).
  std::optional<uint64_t> Wait();

 private:
  void HashPieces();

  const SaveGame& save_game_;
  const int64_t file_length_;
  const int64_t pieces_;
  std::atomic<int64_t> next_piece_ = 0;
  std::atomic<int64_t> hashed_pieces_ = 0;
  std::atomic<uint64_t> sum_ = 0;
  std::atomic<bool> stopping_ = false;
  std::vector<std::jthread> threads_;  // last: they start once the rest is ready
};

}  // namespace sgedit
