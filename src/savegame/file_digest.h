// SPDX-License-Identifier: MIT
// The digest of a whole saved game: the sum, modulo 2^64, of a 64-bit XXH3
// hash of each 4 KiB page of the file, seeded with the page's number. A sum
// lets the pages be hashed in any order and on any thread (the scans hash
// the blocks they read), and lets a commit bring it up to date from the pages
// it changes alone. Two files of the same length have the same digest only by
// a chance of about 2^-64.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/file_system.h"
#include "savegame/file_io.h"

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

// Changes a block that was read from the file before it is hashed; offset is
// the block's place in the file.
using BlockEdit = std::function<void(int64_t offset, std::span<uint8_t> block)>;

// Reads the whole file, file_length bytes long, and gives its digest in
// digest; edit, when given, changes each block first (the repair hashes the
// file as it would be with the journal's old bytes put back). Gives the
// system's reason when a read fails.
platform::Failure DigestOfFile(FileIo& io, const platform::File& file, int64_t file_length,
                               uint64_t& digest, const BlockEdit& edit = {});

}  // namespace sgedit
