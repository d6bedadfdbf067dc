// SPDX-License-Identifier: MIT
// Code page 437, the character set of the screen model, against Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace sgedit {

// The glyph of every byte, control bytes included (1 is a smiling face, 127 a
// house), so that no byte of a file name or a saved game reaches the terminal
// as a control code. Byte 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is the code point, for typed characters; none when the
// code page has no such glyph. Code points below 128 map to themselves.
std::optional<uint8_t> UnicodeToCp437(char32_t code_point);

}  // namespace sgedit
