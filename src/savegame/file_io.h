// The system calls through which a saved game is read, written and flushed.
// The editor uses the system's own; tests put a FileIo in between that makes
// a chosen call fail on a real file, to see every commit handle a failing disk.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace sgedit {

class FileIo {
 public:
  virtual ~FileIo() = default;
  // As pread(2), pwrite(2) and fsync(2): -1 with errno set on failure.
  virtual ssize_t Pread(int fd, void* buffer, size_t size, off_t offset);
  virtual ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset);
  virtual int Fsync(int fd);
};

// The system's calls, unchanged.
FileIo& SystemFileIo();

}  // namespace sgedit
