// Fast searches over blocks of a saved game.
#pragma once

#include <cstdint>
#include <string_view>

namespace sgedit {

// The first byte in [begin, end) that equals a, b or c; end when there is none.
const uint8_t* FindAnyOf(const uint8_t* begin, const uint8_t* end, uint8_t a, uint8_t b, uint8_t c);

// The first q in [begin, end) where the name stands followed by a zero byte;
// end when there is none. Reads up to name.size() bytes past end. The byte
// before q plays no part, so a name also matches as the end of a longer one.
const uint8_t* FindTerminatedName(const uint8_t* begin, const uint8_t* end, std::string_view name);

}  // namespace sgedit
