#include "savegame/file_io.h"

#include <unistd.h>

namespace sgedit {

ssize_t FileIo::Pread(int fd, void* buffer, size_t size, off_t offset) {
  return pread(fd, buffer, size, offset);
}

ssize_t FileIo::Pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  return pwrite(fd, buffer, size, offset);
}

int FileIo::Fsync(int fd) { return fsync(fd); }

FileIo& SystemFileIo() {
  // Made on the first call and shared by all callers, who get a reference and must not delete it.
  static FileIo io;
  return io;
}

}  // namespace sgedit
