// The two ways the scans read a saved game: from mapped pages of the file, or
// into buffers of their own, as on a system that maps nothing. Tests hold
// both to the same results.
#pragma once

#include <atomic>
#include <string>

#include "savegame/file_io.h"

namespace sgedit::testing {

enum class ScanPath { kMapped, kRead };

inline const char* NameOf(ScanPath path) { return path == ScanPath::kMapped ? "mapped" : "read"; }

// The system's calls, but every mapping counted, or with kRead refused, so
// that the scans read the file instead.
class ScanPathIo : public FileIo {
 public:
  explicit ScanPathIo(ScanPath path) : path_(path) {}

  platform::Failure MapForReading(const platform::File& file, int64_t file_length, int64_t offset,
                                  size_t size, platform::MappedBytes& mapped) override {
    if (path_ == ScanPath::kRead) return std::string("Not mapped in this test");
    auto failure = FileIo::MapForReading(file, file_length, offset, size, mapped);
    if (!failure) ++mappings_;
    return failure;
  }

  // The mappings made so far.
  int Mappings() const { return mappings_.load(); }

 private:
  const ScanPath path_;
  std::atomic<int> mappings_ = 0;
};

}  // namespace sgedit::testing
