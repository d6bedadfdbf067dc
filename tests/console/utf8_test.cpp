// SPDX-License-Identifier: MIT

#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace sgedit {
namespace {

// Decodes the first character of each byte string and compares both the code point and the length.
// A refused sequence has no code point and a length of 1, so a caller can step over one byte and
// try again. The cases lie on both sides of the encoding's limits: shortest forms, surrogates, the
// last code point and sequences cut short.
TEST(Utf8Test, DecodesWellFormedSequencesAndRefusesEverythingElse) {
  const struct {
    const char* name;
    std::string bytes;
    // Empty when refused: E0 9F BF would spell U+07FF, which fits in two bytes, and F4 90 80 80
    // would spell U+110000.
    std::optional<char32_t> code_point;
    // Counts only the first character: C3 9C gives (3 << 6) | 1C = DC in two bytes, and the n
    // after it is not included.
    size_t length;
  } cases[] = {
      {"ASCII", "A!", U'A', 1},
      {"a control byte is a character too", "\x1b[", U'\x1b', 1},
      {"two bytes", "\xC3\x9Cn", U'\u00DC', 2},
      {"the first two-byte character", "\xC2\x80", U'\u0080', 2},
      {"three bytes", "\xE2\x96\xBA", U'\u25BA', 3},
      {"the last character before the surrogates", "\xED\x9F\xBF", U'\uD7FF', 3},
      {"the first after them", "\xEE\x80\x80", U'\uE000', 3},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4},
      {"the last code point", "\xF4\x8F\xBF\xBF", U'\U0010FFFF', 4},
      {"overlong two bytes", "\xC0\xAF", std::nullopt, 1},
      {"overlong two bytes, highest", "\xC1\xBF", std::nullopt, 1},
      {"overlong three bytes", "\xE0\x9F\xBF", std::nullopt, 1},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", std::nullopt, 1},
      {"a high surrogate", "\xED\xA0\x80", std::nullopt, 1},
      {"a low surrogate", "\xED\xBF\xBF", std::nullopt, 1},
      {"past U+10FFFF", "\xF4\x90\x80\x80", std::nullopt, 1},
      {"a lead byte no form has", "\xF8\x88\x80\x80\x80", std::nullopt, 1},
      {"a lone continuation byte", "\x80Z", std::nullopt, 1},
      {"a Latin-1 letter", "\xE9t\xE9", std::nullopt, 1},
      {"cut short by the end", "\xE2\x96", std::nullopt, 1},
      {"cut short by another character", "\xE2Z\xBA", std::nullopt, 1},
      {"a four-byte sequence cut after three", "\xF0\x9F\x98", std::nullopt, 1},
  };
  for (const auto& c : cases) {
    const Utf8Sequence sequence = DecodeUtf8(c.bytes);
    EXPECT_EQ(sequence.code_point, c.code_point) << c.name;
    EXPECT_EQ(sequence.length, c.length) << c.name;
  }
}

}  // namespace
}  // namespace sgedit
