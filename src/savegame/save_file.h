// The open saved game: byte reads and writes by offset, in place. The file's
// length never changes, and a commit is flushed to disk before it is reported.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "savegame/file_io.h"

namespace sgedit {

class SaveGame {
 public:
  explicit SaveGame(FileIo& io = SystemFileIo()) : io_(io) {}
  SaveGame(const SaveGame&) = delete;
  SaveGame& operator=(const SaveGame&) = delete;
  ~SaveGame() { CloseSaveGame(); }

  // Opens an existing regular file for reading and writing, without locking
  // anyone out. Returns the system's reason when it cannot.
  std::optional<std::string> OpenSaveGame(const std::string& path);
  void CloseSaveGame();
  bool IsOpen() const { return fd_ >= 0; }

  int32_t SaveGameLength() const { return length_; }

  // A byte at or beyond the end of the file reads as 0, and so does one the
  // system fails to read (the failure is kept, see ReadFailure).
  uint8_t ReadSaveByte(int32_t offset);
  // A write outside the file is refused and recorded as the commit's failure.
  // After a failure the rest of the commit's writes are not attempted.
  void WriteSaveByte(int32_t offset, uint8_t value);

  // Fills the buffer with the file's bytes from offset on; bytes outside the
  // file, or that the system fails to read, are 0.
  void ReadBlock(int64_t offset, std::span<uint8_t> buffer);

  // The first read the system refused since the file was opened. Whatever a
  // screen showed after it may be wrong, so no commit is made on top of it.
  const std::optional<std::string>& ReadFailure() const { return read_failure_; }

  // Before a commit: the path must still name the file that was opened, with
  // its length unchanged. A game that saves by writing a new file and renaming
  // it over the old one would otherwise swallow every later write.
  bool StillTheOpenedFile() const;
  // Starts collecting the first failure of the writes that follow.
  void BeginWrites() { write_failure_.reset(); }
  // Flushes the writes to disk; returns the first failure since BeginWrites.
  std::optional<std::string> FinishWrites();

 private:
  static constexpr int64_t kCacheSize = 4096;

  void RecordFailure(std::string reason);
  // Reads as much of [offset, offset + size) as the file holds; the rest of
  // the buffer is zeroed. False when the system refused the read.
  bool ReadFully(int64_t offset, uint8_t* data, size_t size);

  FileIo& io_;
  int fd_ = -1;
  std::string path_;
  int32_t length_ = 0;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  std::optional<std::string> write_failure_;
  std::optional<std::string> read_failure_;
  // The aligned block of the file that holds the last byte read.
  std::vector<uint8_t> cache_;
  int64_t cache_start_ = -1;
};

}  // namespace sgedit
