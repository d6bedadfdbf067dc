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

// Text written in two pieces, cut at every byte: the first piece goes without
// the start of a character it cuts, and that start with the second piece
// gives back whole characters, byte for byte.
TEST(Utf8Test, ACharacterCutBetweenTwoWritesWaitsWhole) {
  const std::string text = "Gold 20500 \u2192 32000 \u00E9\U0001F600";
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    const std::string_view first = std::string_view(text).substr(0, cut);
    const size_t sent = CompleteUtf8Length(first);
    ASSERT_LE(sent, cut) << cut;
    EXPECT_LT(cut - sent, 4u) << cut;
    for (size_t at = 0; at < sent; at += DecodeUtf8(text.substr(at)).length) {
      ASSERT_TRUE(DecodeUtf8(text.substr(at, sent - at)).code_point) << "cut at " << cut;
    }
    const std::string second = text.substr(sent);
    EXPECT_EQ(CompleteUtf8Length(second), second.size()) << cut;
  }
}

TEST(Utf8Test, OnlyACharacterBegunAndNotFinishedWaits) {
  const struct {
    const char* name;
    std::string text;
    size_t complete;
  } cases[] = {
      {"nothing", "", 0},
      {"ASCII", "abc", 3},
      {"a whole character last", "a\xE2\x86\x92", 4},
      {"a two-byte lead last", "a\xC3", 1},
      {"a three-byte lead and one more", "a\xE2\x86", 1},
      {"a four-byte sequence less its last byte", "\xF0\x9F\x98", 0},
      {"a whole four-byte sequence", "\xF0\x9F\x98\x80", 4},
      {"continuation bytes that nothing began", "\x80\x80\x80", 3},
      {"a stray continuation byte after a character", "\xE2\x86\x92\x80", 4},
      {"a byte no sequence begins with", "a\xFF", 2},
      {"a lead byte cut short by another character", "\xE2Z", 2},
  };
  for (const auto& c : cases) EXPECT_EQ(CompleteUtf8Length(c.text), c.complete) << c.name;
}

}  // namespace
}  // namespace sgedit
