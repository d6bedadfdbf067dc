// SPDX-License-Identifier: MIT
// Scans of a stretch of the saved game that read it in large blocks yet
// behave exactly as a loop over single bytes would: the same candidates are
// tested in the same order, and a progress dot is shown before the byte at
// every offset p where p + 1 is a multiple of 50000 (kProgressInterval).
#pragma once

#include <cstdint>
#include <functional>

#include "savegame/block_window.h"
#include "savegame/save_file.h"

namespace sgedit {

// Gives the first candidate for a match in [begin, end) of a block, or end.
// It may look up to kScanMargin bytes before begin and after end; bytes
// outside the file are 0. It is called on two threads at once, each on its
// own block, so it must change nothing that anyone else reads. The bytes may
// be mapped pages of the file: a read of one that the file no longer holds
// leaves the filter (and the test below) at once, so neither may hold, while
// it reads them, anything that needs its destructor run.
using CandidateFilter = std::function<const uint8_t*(const uint8_t* begin, const uint8_t* end)>;

// Tells whether the candidate at `at`, file offset `offset`, is the match.
// Called on the scanning thread for every candidate in file order, the
// progress dots due before it shown first. May look as far around `at` as
// the filter.
using CandidateTest = std::function<bool(const uint8_t* at, int64_t offset)>;

inline constexpr int64_t kProgressInterval = 50000;

// Called at each progress point, before the byte there is searched.
using ProgressDot = std::function<void()>;

// Runs the search over the file offsets [from, end), calling dot at each
// progress point. Gives the offset of the first candidate that passes the
// test, or -1. A stretch of more than one block is read and filtered by two
// threads, alternate blocks each (by this one alone when the system gives no
// thread); what a block of the other thread fails to read is noted on the
// saved game when the scan reaches that block. A block whose mapped pages
// the file no longer holds ends the search at once, with the failure noted.
int64_t ScanWithProgress(SaveGame& save_game, int64_t from, int64_t end, const ProgressDot& dot,
                         const CandidateFilter& filter, const CandidateTest& test);

}  // namespace sgedit
