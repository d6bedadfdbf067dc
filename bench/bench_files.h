// Saved games for the benchmarks, generated once per run into a temporary
// directory, and the baseline the scans are measured against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "testing/savegame_builder.h"

namespace sgedit::bench {

// A standard game of the given size (tags in its last 8 KiB) on disk. With a
// last_character, one more character whose name, with its zero byte, ends
// right before "LS_USE": the last place a name search finds it.
const std::string& GameFile(size_t size, testing::Filler filler,
                            std::string_view last_character = {});

// Reads the file in 1 MiB blocks into a page-aligned buffer with pread and
// searches each with memmem for the needle; gives the offset of the first
// match or -1.
long long PreadMemmem(const std::string& path, std::string_view needle);

}  // namespace sgedit::bench
