// SPDX-License-Identifier: MIT

#include "savegame/save_file.h"

#include <algorithm>
#include <cstring>

namespace sgedit {

platform::Failure SaveGame::OpenSaveGame(const std::string& path, platform::Access access) {
  CloseSaveGame();
  platform::File file;
  if (auto failure = io_.OpenExisting(path, access, file)) return failure;
  const auto status = io_.StatusOf(file);
  if (!status) return "The system gave no status of the file";
  if (status->length > kLargestSaveGame) return "File too large for a saved game";
  file_ = std::move(file);
  path_ = path;
  length_ = static_cast<int32_t>(status->length);
  opened_status_ = *status;
  ++open_number_;
  read_failure_.reset();
  return std::nullopt;
}

void SaveGame::CloseSaveGame() {
  io_.Close(file_);
  path_.clear();
  length_ = 0;
  opened_status_ = {};
  cache_start_ = -1;
}

platform::Failure SaveGame::Read(int64_t offset, uint8_t* data, size_t size) const {
  return io_.ReadFully(file_, data, size, offset);
}

void SaveGame::NoteReadFailure(const platform::Failure& failure) {
  if (failure && !read_failure_) read_failure_ = failure;
}

uint8_t SaveGame::ReadSaveByte(int64_t offset) {
  if (!IsOpen() || offset < 0 || offset >= length_) return 0;
  // Rounds down to a multiple of the cache size: offset 5000 falls in the block starting at 4096,
  // at index 904.
  const int64_t start = offset - offset % kCacheSize;
  if (start != cache_start_) {
    // A block that failed to read is not kept, so the next read tries again.
    const platform::Failure failure = Read(start, cache_.data(), cache_.size());
    NoteReadFailure(failure);
    cache_start_ = failure ? -1 : start;
  }
  return cache_[static_cast<size_t>(offset - start)];
}

int16_t SaveGame::ReadSaveWord(int64_t offset) {
  const uint8_t low = ReadSaveByte(offset);
  const uint8_t high = ReadSaveByte(offset + 1);
  // Bytes 0x34, 0x12 give 0x1234, and 0xFF, 0xFF give -1. At the file's last byte the high half
  // reads as 0.
  return static_cast<int16_t>(static_cast<uint16_t>(low | high << 8));
}

void SaveGame::ReadBlock(int64_t offset, std::span<uint8_t> buffer) {
  NoteReadFailure(LoadBlock(offset, buffer));
}

platform::Failure SaveGame::LoadBlock(int64_t offset, std::span<uint8_t> buffer) const {
  const int64_t size = static_cast<int64_t>(buffer.size());
  // Clips the request to the file. With a length of 100, offset 96 and size 10 give first 96 and
  // last 100: four bytes are read and the six after them cleared. Offset -4 clears four bytes and
  // reads six from 0.
  const int64_t first = std::clamp<int64_t>(offset, 0, length_);
  const int64_t last = std::clamp<int64_t>(offset + size, first, length_);
  if (!IsOpen() || first == last) {
    std::memset(buffer.data(), 0, buffer.size());
    return std::nullopt;
  }
  // The read zeroes what it cannot fill; only the bytes outside the file are
  // cleared here.
  std::memset(buffer.data(), 0, static_cast<size_t>(first - offset));
  std::memset(buffer.data() + (last - offset), 0, static_cast<size_t>(offset + size - last));
  const auto wanted = static_cast<size_t>(last - first);
  size_t filled = 0;
  if (auto failure =
          io_.ReadFully(file_, buffer.data() + (first - offset), wanted, first, &filled)) {
    return failure;
  }
  // The range was clipped to the length seen at the open, so a short read means the file has
  // shrunk since.
  if (filled < wanted) return platform::kFileBecameShorter;
  return std::nullopt;
}

platform::Failure SaveGame::MapBlock(int64_t offset, size_t size,
                                     platform::MappedBytes& mapped) const {
  if (!IsOpen()) return "No file is open";
  return io_.MapForReading(file_, length_, offset, size, mapped);
}

}  // namespace sgedit
