// Scans of a stretch of the saved game that read it in large blocks yet
// behave exactly as a loop over single bytes would: the same bytes are seen
// in the same order, and a progress dot is shown before the byte at every
// offset p where p + 1 is a multiple of 50000 (kProgressInterval).
#pragma once

#include <cstdint>
#include <functional>

#include "savegame/save_file.h"

namespace sgedit {

// Searches [begin, end) of a block, whose first byte lies at file offset
// begin_offset, and gives the first match, or end. It may look up to
// kScanMargin bytes before begin and after end; bytes outside the file are 0.
using StretchSearch =
    std::function<const uint8_t*(const uint8_t* begin, const uint8_t* end, int64_t begin_offset)>;

inline constexpr int64_t kScanMargin = 4096;
inline constexpr int64_t kProgressInterval = 50000;

// Called at each progress point, before the byte there is searched.
using ProgressDot = std::function<void()>;

// Runs the search over the file offsets [from, end), calling dot at each
// progress point. Gives the offset of the first match, or -1.
int64_t ScanWithProgress(SaveGame& save_game, int64_t from, int64_t end, const ProgressDot& dot,
                         const StretchSearch& search);

}  // namespace sgedit
