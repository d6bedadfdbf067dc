// SPDX-License-Identifier: MIT
// The digest of a whole saved game: the sum, modulo 2^64, of a 64-bit XXH3
// hash of each 4 KiB page of the file, seeded with the page's number. A sum
// lets the pages be hashed in any order and on any thread (BackgroundDigest
// hashes pieces of the file on two threads of its own while the editors
// work), and lets a commit bring it up to date from the pages
// it changes alone. Two files of the same length have the same digest only by
// a chance of about 2^-64.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit {

inline constexpr int64_t kDigestPageSize = 4096;

// A 64-bit XXH3 hash of bytes, for checksums.
uint64_t HashBytes(std::span<const uint8_t> bytes, uint64_t seed = 0);

// The hash of page number `page`; bytes are the page as the file holds it:
// kDigestPageSize of them, fewer for the last page of the file.
uint64_t HashPage(int64_t page, std::span<const uint8_t> bytes);

// The sum of the hashes of the pages that `bytes` holds, which begin at file
// offset `first` (a multiple of kDigestPageSize). The file is file_length
// bytes long: bytes beyond it play no part.
uint64_t HashPages(int64_t first, std::span<const uint8_t> bytes, int64_t file_length);

// Sees each block read from the file before it is hashed, offset being its
// place in the file: it may change the block (the repair hashes the file as it
// would be with the journal's old bytes put back) or pass it on (a copy writes
// it). A failure it gives ends the read.
using BlockVisit = std::function<platform::Failure(int64_t offset, std::span<uint8_t> block)>;

// Reads the whole file, file_length bytes long, and gives its digest in
// digest, each block shown to visit first when one is given. Gives the
// system's reason when a read fails, or visit's failure.
platform::Failure DigestOfFile(FileIo& io, const platform::File& file, int64_t file_length,
                               uint64_t& digest, const BlockVisit& visit = {});

// The digest of the saved game at path as it is now, opened read-only;
// nothing when it cannot be opened or read.
std::optional<uint64_t> DigestOfSaveGameAt(FileIo& io, const std::string& path);

// Copies file_length bytes of `from` into `to` and flushes it, giving the
// digest of the bytes copied (a backup is checked against it). Gives the
// system's reason when a read, a write or the flush fails.
platform::Failure CopyWithDigest(FileIo& io, const platform::File& from, int64_t file_length,
                                 const platform::File& to, uint64_t& digest);

}  // namespace sgedit
