// SPDX-License-Identifier: MIT
// Read-only views of a saved game's pages as the system's file cache holds
// them, so that a scan reads the file without copying it. A view of a file
// that becomes shorter while it is read has pages that are gone; a read of
// one is turned into a failure instead of the end of the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>

#include "platform/file_system.h"

namespace sgedit::platform {

// A stretch of a file mapped for reading; unmapped when destroyed or mapped
// again. Moves, never copies.
class MappedBytes {
 public:
  MappedBytes() = default;
  MappedBytes(MappedBytes&& other) noexcept { *this = std::move(other); }
  MappedBytes& operator=(MappedBytes&& other) noexcept {
    if (this != &other) {
      Unmap();
      base_ = std::exchange(other.base_, nullptr);
      length_ = std::exchange(other.length_, 0);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  MappedBytes(const MappedBytes&) = delete;
  MappedBytes& operator=(const MappedBytes&) = delete;
  ~MappedBytes() { Unmap(); }

  bool IsMapped() const { return data_ != nullptr; }
  // The first byte asked for, and how many were asked for.
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }
  // Each platform's own.
  void Unmap();

 private:
  friend Failure MapForReading(const File& file, int64_t file_length, int64_t offset, size_t size,
                               MappedBytes& mapped);
  void* base_ = nullptr;  // where the system's mapping begins, page-aligned
  size_t length_ = 0;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// Maps [offset, offset + size) of the file, which is file_length bytes long,
// for reading. Bytes outside [0, file_length) read as 0, also where the file
// holds more by now. Gives the reason where the system does not map (on
// Windows it never does: a mapped file cannot be made shorter there, so a
// mapping would make the game's own save fail while a scan runs; the scans
// read instead).
Failure MapForReading(const File& file, int64_t file_length, int64_t offset, size_t size,
                      MappedBytes& mapped);

// Whether MapForReading maps at all on this system.
bool MapsFiles();

// What a read of a page that the file no longer holds gives.
inline constexpr char kFileBecameShorter[] = "The file became shorter while it was read";

// Runs body, which reads the bytes of mapped, on this thread. When the file
// has become shorter than the mapping, body is left at the first read of a
// page that is gone and kFileBecameShorter is given. Leaving it so skips
// whatever it would have done next: body must not have, at any read of the
// mapped bytes, a local object or caller within it that needs its destructor
// (an exception body throws goes through as usual). Calls of it do not nest.
Failure RunUnderFaultGuard(const MappedBytes& mapped, const std::function<void()>& body);

}  // namespace sgedit::platform
