// A FileIo that makes chosen system calls fail on a real file, to hold every
// commit to its promise on a failing disk: the system's reason is shown and
// no success is claimed.
#pragma once

#include <cerrno>

#include "savegame/file_io.h"

namespace sgedit::testing {

class FailingIo : public FileIo {
 public:
  // errno for every read from now on; 0 for none.
  int read_error = 0;
  // The write (counted from 1) from which on every write fails; 0 for none.
  int failing_write = 0;
  int write_error = ENOSPC;
  // errno for every flush; 0 for none.
  int flush_error = 0;
  int writes = 0;

  ssize_t Pread(int fd, void* buffer, size_t size, off_t offset) override {
    if (read_error != 0) return Fail(read_error);
    return FileIo::Pread(fd, buffer, size, offset);
  }
  ssize_t Pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
    ++writes;
    if (failing_write != 0 && writes >= failing_write) return Fail(write_error);
    return FileIo::Pwrite(fd, buffer, size, offset);
  }
  int Fsync(int fd) override { return flush_error != 0 ? Fail(flush_error) : FileIo::Fsync(fd); }

 private:
  static int Fail(int error) {
    errno = error;
    return -1;
  }
};

}  // namespace sgedit::testing
