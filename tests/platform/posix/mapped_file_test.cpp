// SPDX-License-Identifier: MIT
// Mapped reads of real files: what a window outside the file holds, and what
// reading one gives once the file has become shorter under it.
#include "platform/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>
#include <vector>

#include "testing/test_support.h"

namespace sgedit::platform {
namespace {

constexpr int64_t kPage = 4096;

class MappedFileTest : public ::testing::Test {
 protected:
  // A file of length bytes, byte i holding i % 251 + 1 (never 0).
  File Write(int64_t length) {
    bytes_.resize(static_cast<size_t>(length));
    for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = static_cast<uint8_t>(i % 251 + 1);
    std::ofstream(path_, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(length));
    File file;
    EXPECT_EQ(OpenExisting(path_, Access::kReadOnly, file), std::nullopt);
    return file;
  }
  uint8_t Expected(int64_t offset, int64_t file_length) const {
    return offset >= 0 && offset < file_length ? bytes_[static_cast<size_t>(offset)] : 0;
  }

  testing::TempDir dir_;
  std::string path_ = dir_.Path("GAME.SAV");
  std::vector<uint8_t> bytes_;
};

TEST_F(MappedFileTest, BytesOutsideTheFileReadAsZeroes) {
  const int64_t length = 5 * kPage + 123;
  const File file = Write(length);
  const struct {
    int64_t offset;
    size_t size;
  } cases[] = {
      {kPage, 2 * kPage},      // whole pages of the file alone
      {100, 3 * kPage},        // not on a page boundary
      {-kPage, 2 * kPage},     // before the file's start
      {3 * kPage, 4 * kPage},  // past its end, through its last, partly filled page
      {length - 10, 20},       // around the end
      {7 * kPage, kPage},      // wholly past the end
  };
  for (const auto& c : cases) {
    MappedBytes mapped;
    ASSERT_EQ(MapForReading(file, length, c.offset, c.size, mapped), std::nullopt) << c.offset;
    ASSERT_EQ(mapped.Size(), c.size);
    for (size_t i = 0; i < c.size; ++i) {
      const int64_t offset = c.offset + static_cast<int64_t>(i);
      ASSERT_EQ(mapped.Data()[i], Expected(offset, length)) << c.offset << " at " << offset;
    }
  }
}

TEST_F(MappedFileTest, WhatTheFileGainedAfterTheLengthGivenReadsAsZeroes) {
  const int64_t length = 2 * kPage + 500;
  const File file = Write(length + 3000);
  MappedBytes mapped;
  ASSERT_EQ(MapForReading(file, length, 0, 3 * kPage, mapped), std::nullopt);
  EXPECT_EQ(mapped.Data()[length - 1], Expected(length - 1, length));
  for (int64_t offset = length; offset < 3 * kPage; ++offset) {
    ASSERT_EQ(mapped.Data()[offset], 0) << offset;
  }
}

// Sums the mapped bytes, as a scan would read them.
uint64_t SumOf(const MappedBytes& mapped) {
  return std::accumulate(mapped.Data(), mapped.Data() + mapped.Size(), uint64_t{0});
}

TEST_F(MappedFileTest, APageTheFileNoLongerHoldsFailsTheReadOnEveryThread) {
  const int64_t length = 64 * kPage;
  const File file = Write(length);
  MappedBytes first;
  MappedBytes second;
  ASSERT_EQ(MapForReading(file, length, 0, 32 * kPage, first), std::nullopt);
  ASSERT_EQ(MapForReading(file, length, 32 * kPage, 32 * kPage, second), std::nullopt);
  std::filesystem::resize_file(path_, 8 * kPage);

  Failure on_second_thread;
  uint64_t sum = 0;
  std::thread reader(
      [&] { on_second_thread = RunUnderFaultGuard(second, [&] { sum += SumOf(second); }); });
  const Failure on_this_thread = RunUnderFaultGuard(first, [&] { sum += SumOf(first); });
  reader.join();
  EXPECT_EQ(on_this_thread, kFileBecameShorter);
  EXPECT_EQ(on_second_thread, kFileBecameShorter);

  // Recovered once, the next read of a window the file still holds succeeds.
  MappedBytes held;
  ASSERT_EQ(MapForReading(file, 8 * kPage, 0, 8 * kPage, held), std::nullopt);
  uint64_t held_sum = 0;
  EXPECT_EQ(RunUnderFaultGuard(held, [&] { held_sum = SumOf(held); }), std::nullopt);
  EXPECT_EQ(held_sum, std::accumulate(bytes_.begin(), bytes_.begin() + 8 * kPage, uint64_t{0}));
}

TEST_F(MappedFileTest, AnExceptionLeavesTheReadAndDisarmsItsRecovery) {
  const File file = Write(4 * kPage);
  MappedBytes mapped;
  ASSERT_EQ(MapForReading(file, 4 * kPage, 0, 4 * kPage, mapped), std::nullopt);
  EXPECT_THROW(RunUnderFaultGuard(mapped, [] { throw std::runtime_error("quit"); }),
               std::runtime_error);
  std::filesystem::resize_file(path_, kPage);
  // Outside RunUnderFaultGuard, a page that is gone ends the program as a crash does.
  EXPECT_DEATH(
      {
        volatile uint64_t sum = SumOf(mapped);
        static_cast<void>(sum);
      },
      "");
}

}  // namespace
}  // namespace sgedit::platform
