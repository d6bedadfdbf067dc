// Fast searches over blocks of a saved game.
#pragma once

#include <cstdint>

namespace sgedit {

// The first byte in [begin, end) that equals a, b or c; end when there is none.
const uint8_t* FindAnyOf(const uint8_t* begin, const uint8_t* end, uint8_t a, uint8_t b, uint8_t c);

}  // namespace sgedit
