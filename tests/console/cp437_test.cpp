#include "console/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <string_view>

namespace sgedit {
namespace {

// The usual graphic forms of the control bytes 1-31, as the PC shows them.
constexpr std::u32string_view kControlGlyphs = U"☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";

// What glibc's converter from IBM437 makes of bytes 128-255.
std::array<char32_t, 128> UpperHalfFromIconv() {
  std::array<char32_t, 128> glyphs{};
  const iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "glibc has no converter from IBM437";
    return glyphs;
  }
  for (int byte = 128; byte < 256; ++byte) {
    char in = static_cast<char>(byte);
    unsigned char out[4] = {};
    char* in_at = &in;
    char* out_at = reinterpret_cast<char*>(out);
    size_t in_left = 1;
    size_t out_left = sizeof(out);
    if (iconv(converter, &in_at, &in_left, &out_at, &out_left) == static_cast<size_t>(-1) ||
        out_left != 0) {
      ADD_FAILURE() << "iconv cannot convert byte " << byte;
      continue;
    }
    glyphs[byte - 128] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
  }
  iconv_close(converter);
  return glyphs;
}

TEST(Cp437Test, EveryByteShowsItsGlyph) {
  ASSERT_EQ(kControlGlyphs.size(), 31u);
  const std::array<char32_t, 128> upper_half = UpperHalfFromIconv();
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
