// SPDX-License-Identifier: MIT

#include "store/file_digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::TempDir;

std::vector<uint8_t> RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

platform::File OpenWith(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  platform::File file;
  EXPECT_EQ(platform::OpenExisting(path, platform::Access::kReadOnly, file), std::nullopt);
  return file;
}

// A length of three blocks and a short last page, so that the file's read
// blocks, its pages and its end all fall in different places.
constexpr size_t kLength = 3 * (1 << 20) + 5 * 4096 + 123;

TEST(FileDigestTest, PagesHashedInAnyGroupingAddUpToTheFilesDigest) {
  TempDir dir;
  const std::vector<uint8_t> bytes = RandomBytes(kLength, 1);
  const platform::File file = OpenWith(dir.Path("GAME.SAV"), bytes);
  uint64_t digest = 0;
  ASSERT_EQ(DigestOfFile(SystemFileIo(), file, kLength, digest), std::nullopt);

  // Blocks of 12 KiB, from the end backwards, with zeroes past the end.
  std::vector<uint8_t> padded = bytes;
  padded.resize(kLength + 9000, 0);
  uint64_t by_blocks = 0;
  for (int64_t at = static_cast<int64_t>(kLength) / 12288 * 12288; at >= 0; at -= 12288) {
    by_blocks += HashPages(at, std::span(padded).subspan(static_cast<size_t>(at), 12288),
                           static_cast<int64_t>(kLength));
  }
  EXPECT_EQ(by_blocks, digest);
  EXPECT_EQ(HashPages(0, bytes, static_cast<int64_t>(kLength)), digest);
}

TEST(FileDigestTest, PagesHashAsXxh3DoesOnEveryProcessor) {
  // XXH3-64 of these bytes as its scalar code gives it: the vector code this
  // processor runs must agree, or journals would not match across machines.
  std::vector<uint8_t> page(4096);
  for (size_t i = 0; i < page.size(); ++i) page[i] = static_cast<uint8_t>(i * 7 + 3);
  EXPECT_EQ(HashPage(0, page), 0xd7428746842be37eu);
  EXPECT_EQ(HashPage(5, page), 0x522d428e9eec46b0u);
  EXPECT_EQ(HashPage(77, std::span(page).first(1000)), 0x16a0eefd296ad3f0u);
}

TEST(FileDigestTest, EachPageIsSeededWithItsOwnNumber) {
  // Digests are on disk, in backup names and journals: page k is hashed
  // with seed k, the XXH3 of its bytes alone, and a short last page as it is.
  const std::vector<uint8_t> bytes = RandomBytes(2 * 4096 + 100, 4);
  const std::span<const uint8_t> all(bytes);
  EXPECT_EQ(HashPages(0, bytes, static_cast<int64_t>(bytes.size())),
            HashBytes(all.first(4096), 0) + HashBytes(all.subspan(4096, 4096), 1) +
                HashBytes(all.subspan(8192), 2));
}

TEST(FileDigestTest, AnyChangedByteOrLengthChangesTheDigest) {
  const std::vector<uint8_t> bytes = RandomBytes(3 * 4096, 2);
  const uint64_t digest = HashPages(0, bytes, static_cast<int64_t>(bytes.size()));
  for (const size_t offset : {size_t{0}, size_t{4095}, size_t{4096}, bytes.size() - 1}) {
    std::vector<uint8_t> changed = bytes;
    changed[offset] ^= 1;
    EXPECT_NE(HashPages(0, changed, static_cast<int64_t>(bytes.size())), digest) << offset;
  }
  // Two pages swapped: each page is hashed with its number.
  std::vector<uint8_t> swapped(bytes.begin() + 4096, bytes.begin() + 8192);
  swapped.insert(swapped.end(), bytes.begin(), bytes.begin() + 4096);
  swapped.insert(swapped.end(), bytes.begin() + 8192, bytes.end());
  EXPECT_NE(HashPages(0, swapped, static_cast<int64_t>(bytes.size())), digest);
  EXPECT_NE(HashPages(0, bytes, static_cast<int64_t>(bytes.size()) - 1), digest);
}

TEST(FileDigestTest, AnEditedReadHashesTheFileAsEdited) {
  TempDir dir;
  std::vector<uint8_t> bytes = RandomBytes(kLength, 3);
  const platform::File file = OpenWith(dir.Path("GAME.SAV"), bytes);
  const int64_t offset = (1 << 20) + 17;
  bytes[static_cast<size_t>(offset)] ^= 0x5A;
  uint64_t digest = 0;
  ASSERT_EQ(DigestOfFile(SystemFileIo(), file, kLength, digest,
                         [&](int64_t at, std::span<uint8_t> block) -> platform::Failure {
                           if (offset >= at && offset < at + static_cast<int64_t>(block.size())) {
                             block[static_cast<size_t>(offset - at)] ^= 0x5A;
                           }
                           return std::nullopt;
                         }),
            std::nullopt);
  EXPECT_EQ(digest, HashPages(0, bytes, static_cast<int64_t>(kLength)));
}

}  // namespace
}  // namespace sgedit
