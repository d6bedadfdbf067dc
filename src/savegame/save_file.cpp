#include "savegame/save_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

namespace sgedit {
namespace {

std::string SystemReason(int error) { return std::strerror(error); }

}  // namespace

bool SaveGame::ReadFully(int64_t offset, uint8_t* data, size_t size) {
  size_t done = 0;
  bool read = true;
  while (done < size) {
    const ssize_t got = io_.Pread(fd_, data + done, size - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      if (!read_failure_) read_failure_ = SystemReason(errno);
      read = false;
      break;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  std::memset(data + done, 0, size - done);
  return read;
}

std::optional<std::string> SaveGame::OpenSaveGame(const std::string& path) {
  CloseSaveGame();
  // Non-blocking, so that a FIFO or a device put in the directory cannot hang
  // the open; fstat then turns away everything that is not a regular file.
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return SystemReason(error);
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    return "Not a regular file";
  }
  if (info.st_size > std::numeric_limits<int32_t>::max()) {
    close(fd);
    return "File too large for a saved game";
  }
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd_ = fd;
  path_ = path;
  length_ = static_cast<int32_t>(info.st_size);
  device_ = info.st_dev;
  inode_ = info.st_ino;
  cache_.assign(kCacheSize, 0);
  cache_start_ = -1;
  read_failure_.reset();
  write_failure_.reset();
  return std::nullopt;
}

void SaveGame::CloseSaveGame() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  path_.clear();
  length_ = 0;
  cache_start_ = -1;
}

uint8_t SaveGame::ReadSaveByte(int32_t offset) {
  if (fd_ < 0 || offset < 0 || offset >= length_) return 0;
  const int64_t start = offset - offset % kCacheSize;
  if (start != cache_start_) {
    // A block that failed to read is not kept, so the next read tries again.
    cache_start_ = ReadFully(start, cache_.data(), cache_.size()) ? start : -1;
  }
  return cache_[offset - start];
}

void SaveGame::WriteSaveByte(int32_t offset, uint8_t value) {
  if (write_failure_) return;
  if (fd_ < 0 || offset < 0 || offset >= length_) {
    RecordFailure("Offset " + std::to_string(offset) + " lies outside the file");
    return;
  }
  for (;;) {
    const ssize_t written = io_.Pwrite(fd_, &value, 1, offset);
    if (written == 1) break;
    if (written < 0 && errno == EINTR) continue;
    RecordFailure(written < 0 ? SystemReason(errno) : "Nothing was written");
    return;
  }
  if (cache_start_ >= 0 && offset >= cache_start_ && offset < cache_start_ + kCacheSize) {
    cache_[offset - cache_start_] = value;
  }
}

void SaveGame::ReadBlock(int64_t offset, std::span<uint8_t> buffer) {
  if (fd_ < 0) {
    std::memset(buffer.data(), 0, buffer.size());
    return;
  }
  size_t skip = 0;
  if (offset < 0) {
    skip = static_cast<size_t>(std::min<int64_t>(-offset, buffer.size()));
    std::memset(buffer.data(), 0, skip);
  }
  const int64_t start = offset + static_cast<int64_t>(skip);
  const int64_t in_file =
      std::max<int64_t>(0, std::min<int64_t>(length_ - start, buffer.size() - skip));
  ReadFully(start, buffer.data() + skip, static_cast<size_t>(in_file));
  std::memset(buffer.data() + skip + in_file, 0, buffer.size() - skip - in_file);
}

bool SaveGame::StillTheOpenedFile() const {
  if (fd_ < 0) return false;
  struct stat by_path {};
  struct stat by_fd {};
  if (stat(path_.c_str(), &by_path) != 0 || fstat(fd_, &by_fd) != 0) return false;
  return by_path.st_dev == device_ && by_path.st_ino == inode_ && by_fd.st_nlink > 0 &&
         by_fd.st_size == length_;
}

std::optional<std::string> SaveGame::FinishWrites() {
  if (fd_ >= 0 && io_.Fsync(fd_) != 0) RecordFailure(SystemReason(errno));
  return write_failure_;
}

void SaveGame::RecordFailure(std::string reason) {
  if (!write_failure_) write_failure_ = std::move(reason);
}

}  // namespace sgedit
