// SPDX-License-Identifier: MIT
// What a terminal without Unicode shows for each code page 437 byte: the
// printable ASCII bytes as they are, the box-drawing bytes as the single-line
// drawing character with the same arms, everything else as a stand-in.
#pragma once

#include <cstdint>

namespace sgedit::platform::posix {

// The arms of a box-drawing character. The terminal's line drawing has only
// single lines, so a double or mixed line is drawn by its arms alone.
enum Arms : uint8_t { kArmUp = 1, kArmDown = 2, kArmLeft = 4, kArmRight = 8 };

// The arms of a box-drawing byte (179-218); 0 for every other byte.
uint8_t BoxArms(uint8_t byte);

// The character a byte without arms shows as: itself when it is printable
// ASCII, a blank for 0 and 255 (both blanks in code page 437), '?' otherwise.
char NarrowGlyph(uint8_t byte);

}  // namespace sgedit::platform::posix
