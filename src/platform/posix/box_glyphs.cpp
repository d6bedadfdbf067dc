// SPDX-License-Identifier: MIT

#include "platform/posix/box_glyphs.h"

#include <array>

namespace sgedit::platform::posix {
namespace {

// Reduces code page 437 bytes to what a terminal with only ASCII and single lines can draw.
// BoxArms looks a byte up in a table that starts at this value, and NarrowGlyph covers the bytes
// outside the table. NarrowGlyph does not know the box range and gives '?' for it, so BoxArms has
// to be asked first and NarrowGlyph used when it returns 0.
constexpr uint8_t kFirstBoxByte = 179;

// Bytes 179-218 of code page 437, single, double and mixed lines.
constexpr std::array<uint8_t, 40> kBoxArms = {
    kArmUp | kArmDown,                         // 179
    kArmUp | kArmDown | kArmLeft,              // 180
    kArmUp | kArmDown | kArmLeft,              // 181
    kArmUp | kArmDown | kArmLeft,              // 182
    kArmDown | kArmLeft,                       // 183
    kArmDown | kArmLeft,                       // 184
    kArmUp | kArmDown | kArmLeft,              // 185
    kArmUp | kArmDown,                         // 186
    kArmDown | kArmLeft,                       // 187
    kArmUp | kArmLeft,                         // 188
    kArmUp | kArmLeft,                         // 189
    kArmUp | kArmLeft,                         // 190
    kArmDown | kArmLeft,                       // 191
    kArmUp | kArmRight,                        // 192
    kArmUp | kArmLeft | kArmRight,             // 193
    kArmDown | kArmLeft | kArmRight,           // 194
    kArmUp | kArmDown | kArmRight,             // 195
    kArmLeft | kArmRight,                      // 196
    kArmUp | kArmDown | kArmLeft | kArmRight,  // 197
    kArmUp | kArmDown | kArmRight,             // 198
    kArmUp | kArmDown | kArmRight,             // 199
    kArmUp | kArmRight,                        // 200
    kArmDown | kArmRight,                      // 201
    kArmUp | kArmLeft | kArmRight,             // 202
    kArmDown | kArmLeft | kArmRight,           // 203
    kArmUp | kArmDown | kArmRight,             // 204
    kArmLeft | kArmRight,                      // 205
    kArmUp | kArmDown | kArmLeft | kArmRight,  // 206
    kArmUp | kArmLeft | kArmRight,             // 207
    kArmUp | kArmLeft | kArmRight,             // 208
    kArmDown | kArmLeft | kArmRight,           // 209
    kArmDown | kArmLeft | kArmRight,           // 210
    kArmUp | kArmRight,                        // 211
    kArmUp | kArmRight,                        // 212
    kArmDown | kArmRight,                      // 213
    kArmDown | kArmRight,                      // 214
    kArmUp | kArmDown | kArmLeft | kArmRight,  // 215
    kArmUp | kArmDown | kArmLeft | kArmRight,  // 216
    kArmUp | kArmLeft,                         // 217
    kArmDown | kArmRight,                      // 218
};

}  // namespace

// The table index is the byte less 179: byte 201 reads entry 22, kArmDown | kArmRight, which is
// 10, the same arms as the single-line corner 218 at entry 39.
uint8_t BoxArms(uint8_t byte) {
  // The upper bound is 179 + 40 = 219, the first byte past the table. No entry is 0, so a result
  // of 0 always means a byte outside it.
  if (byte < kFirstBoxByte || byte >= kFirstBoxByte + kBoxArms.size()) return 0;
  return kBoxArms[byte - kFirstBoxByte];
}

char NarrowGlyph(uint8_t byte) {
  // Bytes below 32 and byte 127 are control codes in ASCII, so they must not pass through
  // unchanged; they end at the '?' below.
  if (byte >= 32 && byte <= 126) return static_cast<char>(byte);
  if (byte == 0 || byte == 255) return ' ';
  return '?';
}

}  // namespace sgedit::platform::posix
