// SPDX-License-Identifier: MIT
// No mapped reads on Windows: a file with a mapped view cannot be made
// shorter, so the game's own save would fail while a scan runs. The scans
// read the file instead.
#include "platform/mapped_file.h"

namespace sgedit::platform {

void MappedBytes::Unmap() {
  base_ = nullptr;
  length_ = 0;
  data_ = nullptr;
  size_ = 0;
}

bool MapsFiles() { return false; }

Failure MapForReading(const File&, int64_t, int64_t, size_t, MappedBytes& mapped) {
  mapped.Unmap();
  return "Files are not mapped on this system";
}

Failure RunUnderFaultGuard(const MappedBytes&, const std::function<void()>& body) {
  body();
  return std::nullopt;
}

}  // namespace sgedit::platform
