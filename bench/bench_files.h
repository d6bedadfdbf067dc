// Saved games for the benchmarks, generated once per run into a temporary
// directory, and the baseline the scans are measured against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "testing/savegame_builder.h"

namespace sgedit::bench {

// A standard game of the given size (tags in its last 8 KiB) on disk.
const std::string& GameFile(size_t size, testing::Filler filler);

// Reads the file in 1 MiB blocks into a page-aligned buffer with pread and
// searches each with memmem for the needle; gives the offset of the first
// match or -1.
long long PreadMemmem(const std::string& path, std::string_view needle);

}  // namespace sgedit::bench
