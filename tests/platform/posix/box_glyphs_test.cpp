// SPDX-License-Identifier: MIT

#include "platform/posix/box_glyphs.h"

#include <gtest/gtest.h>

#include <bitset>

namespace sgedit::platform::posix {
namespace {

// Checks how a character byte is turned into line arms and, where it has none, into a plain
// character. Exact arms are tested on a sample, the limits of the range on every byte value.
// Double and single lines share the same arm bits, so 201 and 218 give equal results.
TEST(BoxGlyphsTest, TheFrameAndTheLinesHaveTheirArms) {
  const struct {
    uint8_t byte;
    uint8_t arms;
  } cases[] = {
      // The double-line frame every screen draws.
      {201, kArmDown | kArmRight},  // ╔
      {187, kArmDown | kArmLeft},   // ╗
      {200, kArmUp | kArmRight},    // ╚
      {188, kArmUp | kArmLeft},     // ╝
      {205, kArmLeft | kArmRight},  // ═
      {186, kArmUp | kArmDown},     // ║
      // Single and mixed lines, and the first and last of the range.
      {179, kArmUp | kArmDown},                         // │
      {180, kArmUp | kArmDown | kArmLeft},              // ┤
      {194, kArmDown | kArmLeft | kArmRight},           // ┬
      {197, kArmUp | kArmDown | kArmLeft | kArmRight},  // ┼
      {207, kArmUp | kArmLeft | kArmRight},             // ╧
      {214, kArmDown | kArmRight},                      // ╓
      {218, kArmDown | kArmRight},                      // ┌
  };
  for (const auto& c : cases) EXPECT_EQ(BoxArms(c.byte), c.arms) << int(c.byte);
}

// Counts the set bits for all 256 values. Both ends, 179 and 218, belong to the range, which makes
// 40 bytes with arms.
TEST(BoxGlyphsTest, OnlyTheBoxDrawingBytesHaveArmsAndEachHasAtLeastTwo) {
  for (int byte = 0; byte < 256; ++byte) {
    const size_t arms = std::bitset<8>(BoxArms(static_cast<uint8_t>(byte))).count();
    if (byte >= 179 && byte <= 218) {
      EXPECT_GE(arms, 2u) << byte;
    } else {
      EXPECT_EQ(arms, 0u) << byte;
    }
  }
}

// The values 0 and 255 show as blanks. Other bytes outside printable ASCII become a question mark,
// including 176, which lies just below the line characters.
TEST(BoxGlyphsTest, BytesWithoutArmsShowAsAsciiABlankOrAStandIn) {
  const struct {
    uint8_t byte;
    char shown;
  } cases[] = {{'A', 'A'}, {' ', ' '}, {'~', '~'}, {0, ' '},   {255, ' '},
               {127, '?'}, {1, '?'},   {31, '?'},  {176, '?'}, {224, '?'}};
  for (const auto& c : cases) EXPECT_EQ(NarrowGlyph(c.byte), c.shown) << int(c.byte);
}

}  // namespace
}  // namespace sgedit::platform::posix
