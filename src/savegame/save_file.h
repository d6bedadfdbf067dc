// SPDX-License-Identifier: MIT
// The open saved game, for reading: byte reads by offset through a small read
// cache, and what the system said of the file when it was opened. The file's
// length never changes; writes are made only by the write path (store/).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit {

// The largest saved game the editor opens: offsets are 32-bit signed.
inline constexpr int64_t kLargestSaveGame = INT32_MAX;

class SaveGame {
 public:
  explicit SaveGame(FileIo& io = SystemFileIo()) : io_(io) {}
  SaveGame(const SaveGame&) = delete;
  SaveGame& operator=(const SaveGame&) = delete;

  // Opens an existing regular file, without locking anyone out, for reading
  // and writing (the editor) or for reading alone (the check of a file).
  // Returns the system's reason when it cannot.
  platform::Failure OpenSaveGame(const std::string& path,
                                 platform::Access access = platform::Access::kReadWrite);
  void CloseSaveGame();
  bool IsOpen() const { return file_.IsOpen(); }

  const std::string& Path() const { return path_; }
  int32_t SaveGameLength() const { return length_; }

  // A byte outside the file reads as 0, and so does one the system fails to
  // read (the failure is kept, see ReadFailure).
  uint8_t ReadSaveByte(int64_t offset);
  // A 16-bit field: the low byte at offset, read as two's complement.
  int16_t ReadSaveWord(int64_t offset);

  // Fills the buffer with the file's bytes from offset on; bytes outside the
  // file, or that the system fails to read, are 0. A file that has become
  // shorter than it was at the open fails the read.
  void ReadBlock(int64_t offset, std::span<uint8_t> buffer);
  // The same read, keeping nothing: it gives the system's failure instead.
  // It changes nothing here, so a second thread may call it while this one
  // goes on (the FileIo's ReadAt must allow that); the failure is kept by
  // handing it to NoteReadFailure.
  platform::Failure LoadBlock(int64_t offset, std::span<uint8_t> buffer) const;
  // Maps [offset, offset + size) for reading without a copy, bytes outside
  // the file reading as 0 as LoadBlock gives them; gives the reason where the
  // system does not map. Like LoadBlock, a second thread may call it.
  platform::Failure MapBlock(int64_t offset, size_t size, platform::MappedBytes& mapped) const;
  // Keeps the failure as the ReadFailure, unless an earlier one is kept.
  void NoteReadFailure(const platform::Failure& failure);

  // Forgets what the read cache holds, so that the next reads see the file
  // as it is now (another program may have written it meanwhile).
  void DropReadCache() { cache_start_ = -1; }

  // The first read the system refused since the file was opened. Whatever a
  // screen showed after it may be wrong, so no commit is made on top of it.
  const platform::Failure& ReadFailure() const { return read_failure_; }

  // What the system said of the file when it was opened.
  const platform::FileStatus& OpenedStatus() const { return opened_status_; }
  // Counts the opens of this handle: what others keep of one open can tell
  // that it belongs to an earlier one.
  uint64_t OpenNumber() const { return open_number_; }

  FileIo& Io() const { return io_; }
  const platform::File& File() const { return file_; }

 private:
  static constexpr int64_t kCacheSize = 4096;

  // Reads [offset, offset + size) of the file, which must hold it.
  platform::Failure Read(int64_t offset, uint8_t* data, size_t size) const;

  FileIo& io_;
  platform::File file_;
  std::string path_;
  int32_t length_ = 0;
  platform::FileStatus opened_status_;
  uint64_t open_number_ = 0;
  platform::Failure read_failure_;
  // The aligned block of the file that holds the last byte read.
  std::vector<uint8_t> cache_ = std::vector<uint8_t>(kCacheSize);
  int64_t cache_start_ = -1;
};

}  // namespace sgedit
