// SPDX-License-Identifier: MIT

#include "console/cp437.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "console/cp437_reference.h"

namespace sgedit {
namespace {

// The usual graphic forms of the control bytes 1-31, as the PC shows them.
constexpr std::u32string_view kControlGlyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

TEST(Cp437Test, EveryByteShowsItsGlyph) {
  ASSERT_EQ(kControlGlyphs.size(), 31u);
  const std::array<char32_t, 128> upper_half = testing::UpperHalfFromSystem();
  for (int byte = 0; byte < 256; ++byte) {
    char32_t expected;
    if (byte == 0) {
      expected = U' ';
    } else if (byte < 32) {
      expected = kControlGlyphs[byte - 1];
    } else if (byte < 127) {
      expected = static_cast<char32_t>(byte);
    } else if (byte == 127) {
      expected = U'⌂';
    } else {
      expected = upper_half[byte - 128];
    }
    EXPECT_EQ(static_cast<uint32_t>(Cp437ToUnicode(static_cast<uint8_t>(byte))),
              static_cast<uint32_t>(expected))
        << "byte " << byte;
  }
}

TEST(Cp437Test, TypedCharactersMapBackToTheirByte) {
  for (int byte = 128; byte < 256; ++byte) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(byte))), byte);
  }
  EXPECT_EQ(UnicodeToCp437(U'k'), 'k');
  // The glyph of a control byte is no way to type that byte.
  EXPECT_EQ(UnicodeToCp437(U'♪'), std::nullopt);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);  // the euro sign has no byte
}

}  // namespace
}  // namespace sgedit
