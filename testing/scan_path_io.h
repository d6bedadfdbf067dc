// SPDX-License-Identifier: MIT
// The two ways the scans read a saved game: from mapped pages of the file, or
// into buffers of their own, as on a system that maps nothing. Tests hold
// both to the same results, also when the file becomes shorter under them.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

#include "platform/file_io.h"
#include "testing/test_support.h"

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

// Cuts the file short right before the n-th mapping or read of the scan
// (either thread's), as a program that saves the game in place might.
class ShrinkingIo : public ScanPathIo {
 public:
  ShrinkingIo(ScanPath path, std::string file, int nth, uintmax_t keep)
      : ScanPathIo(path), file_(std::move(file)), nth_(nth), keep_(keep) {}

  platform::Failure MapForReading(const platform::File& file, int64_t file_length, int64_t offset,
                                  size_t size, platform::MappedBytes& mapped) override {
    ShrinkAtTheNthCall();
    return ScanPathIo::MapForReading(file, file_length, offset, size, mapped);
  }
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override {
    ShrinkAtTheNthCall();
    return ScanPathIo::ReadAt(file, buffer, size, offset);
  }

 private:
  void ShrinkAtTheNthCall() {
    if (++calls_ == nth_) std::filesystem::resize_file(PathOf(file_), keep_);
  }

  const std::string file_;
  const int nth_;
  const uintmax_t keep_;
  std::atomic<int> calls_ = 0;
};

}  // namespace sgedit::testing
