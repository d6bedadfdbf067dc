// SPDX-License-Identifier: MIT

#include "store/file_digest.h"

#include <algorithm>
#include <vector>

#include "savegame/save_file.h"

// The hash is compiled into this file alone, so that nothing needs to link
// the library.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace sgedit {

#if defined(__x86_64__)
// page_hash_avx2.cpp
uint64_t HashPageAvx2(int64_t page, std::span<const uint8_t> bytes);
#endif

namespace {

constexpr int64_t kReadBlock = 1 << 20;

#if defined(__x86_64__)
bool HashesOnAvx2() {
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  return has_avx2;
}
#endif

}  // namespace

uint64_t HashBytes(std::span<const uint8_t> bytes, uint64_t seed) {
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), seed);
}

uint64_t HashPage(int64_t page, std::span<const uint8_t> bytes) {
#if defined(__x86_64__)
  if (HashesOnAvx2()) return HashPageAvx2(page, bytes);
#endif
  return XXH3_64bits_withSeed(bytes.data(), bytes.size(), static_cast<XXH64_hash_t>(page));
}

uint64_t HashPages(int64_t first, std::span<const uint8_t> bytes, int64_t file_length) {
  const int64_t end = std::min(first + static_cast<int64_t>(bytes.size()), file_length);
  uint64_t sum = 0;
  for (int64_t at = first; at < end; at += kDigestPageSize) {
    const auto size = static_cast<size_t>(std::min(kDigestPageSize, end - at));
    sum += HashPage(at / kDigestPageSize, bytes.subspan(static_cast<size_t>(at - first), size));
  }
  return sum;
}

platform::Failure DigestOfFile(FileIo& io, const platform::File& file, int64_t file_length,
                               uint64_t& digest, const BlockVisit& visit) {
  std::vector<uint8_t> block(static_cast<size_t>(std::min(kReadBlock, file_length)));
  uint64_t sum = 0;
  for (int64_t at = 0; at < file_length; at += kReadBlock) {
    const std::span<uint8_t> bytes =
        std::span(block).first(static_cast<size_t>(std::min(kReadBlock, file_length - at)));
    if (auto failure = io.ReadFully(file, bytes.data(), bytes.size(), at)) return failure;
    if (visit) {
      if (auto failure = visit(at, bytes)) return failure;
    }
    sum += HashPages(at, bytes, file_length);
  }
  digest = sum;
  return std::nullopt;
}

platform::Failure CopyWithDigest(FileIo& io, const platform::File& from, int64_t file_length,
                                 const platform::File& to, uint64_t& digest) {
  if (auto failure = DigestOfFile(io, from, file_length, digest,
                                  [&](int64_t offset, std::span<uint8_t> block) {
                                    return io.WriteFully(to, block.data(), block.size(), offset);
                                  })) {
    return failure;
  }
  return io.Flush(to);
}

std::optional<uint64_t> DigestOfSaveGameAt(FileIo& io, const std::string& path) {
  SaveGame save_game(io);
  if (save_game.OpenSaveGame(path, platform::Access::kReadOnly)) return std::nullopt;
  uint64_t digest = 0;
  if (DigestOfFile(io, save_game.File(), save_game.SaveGameLength(), digest)) return std::nullopt;
  return digest;
}

}  // namespace sgedit
