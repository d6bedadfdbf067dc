// SPDX-License-Identifier: MIT

#include "console/cp437.h"

namespace sgedit {
namespace {

// The glyph of every byte, sixteen to a row: the control bytes as the PC
// shows them, 127 a house, 255 a no-break space. Byte 0 is a blank.
constexpr char32_t kGlyphs[] =
    U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"        // 0-15
    U"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"        // 16-31
    U" !\"#$%&'()*+,-./"       // 32-47
    U"0123456789:;<=>?"        // 48-63
    U"@ABCDEFGHIJKLMNO"        // 64-79
    U"PQRSTUVWXYZ[\\]^_"       // 80-95
    U"`abcdefghijklmno"        // 96-111
    U"pqrstuvwxyz{|}~⌂"        // 112-127
    U"ÇüéâäàåçêëèïîìÄÅ"        // 128-143
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 144-159
    U"áíóúñÑªº¿⌐¬½¼¡«»"        // 160-175
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // 176-191
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // 192-207
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // 208-223
    U"αßΓπΣσµτΦΘΩδ∞φε∩"        // 224-239
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // 240-255
static_assert(sizeof(kGlyphs) / sizeof(kGlyphs[0]) == 256 + 1, "one glyph for every byte");

}  // namespace

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t code_point) {
  if (code_point < 128) return static_cast<uint8_t>(code_point);
  for (int byte = 128; byte < 256; ++byte) {
    if (kGlyphs[byte] == code_point) return static_cast<uint8_t>(byte);
  }
  return std::nullopt;
}

}  // namespace sgedit
