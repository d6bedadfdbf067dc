// SPDX-License-Identifier: MIT

#include "console/name_glyphs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace sgedit {
namespace {

// Checks how file names become code page 437 bytes, how long texts are cut to a width, and how
// both combine in a path line on the screen. The expected strings are therefore glyph bytes, not
// UTF-8, and this helper turns u8 literals into the plain byte strings that the functions take.
std::string Utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

TEST(NameGlyphsTest, UnicodeCharactersShowAsTheirGlyphsAndOtherBytesAsThemselves) {
  const struct {
    const char* name;
    std::string bytes;
    // A valid character without a glyph gives one question mark however many bytes it has, so
    // seven bytes become two marks. Invalid bytes pass through one by one, even beside a valid
    // sequence.
    std::string glyphs;
  } cases[] = {
      {"ASCII is unchanged", "GAME1.SAV", "GAME1.SAV"},
      {"UTF-8 letters", Utf8(u8"Ünïcode é.SAV"), "\232n\213code \202.SAV"},
      {"box drawing and Greek", "\xE2\x95\x94\xCE\xA9", "\xC9\xEA"},
      {"no glyph in the code page", "\xE2\x82\xAC\xF0\x9F\x98\x80.SAV", "??.SAV"},
      {"control bytes stay for their glyphs", "\x1b[2J\x07", "\x1b[2J\x07"},
      {"a Latin-1 name is not UTF-8", "\xE9t\xE9.SAV", "\xE9t\xE9.SAV"},
      {"an overlong form stays bytes", "\xC0\xAF", "\xC0\xAF"},
      {"a surrogate stays bytes", "\xED\xA0\x80", "\xED\xA0\x80"},
      {"a sequence cut short stays bytes", "A\xC3", "A\xC3"},
      {"good and bad bytes side by side", "\xC3\xA9\xE9", "\x82\xE9"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameGlyphs(c.bytes), c.glyphs) << c.name;
}

TEST(NameGlyphsTest, TextsTooLongAreCutAtTheirSideWithAMark) {
  const struct {
    std::string text;
    int width;
    CutSide side;
    // The mark takes one of the cells: seven letters in six keep five. It appears even at width 0,
    // where the result is wider than asked.
    std::string fitted;
  } cases[] = {
      {"ABCDEF", 6, CutSide::kEnd, "ABCDEF"},     {"ABCDEF", 6, CutSide::kStart, "ABCDEF"},
      {"ABCDEFG", 6, CutSide::kEnd, "ABCDE\x10"}, {"ABCDEFG", 6, CutSide::kStart, "\021CDEFG"},
      {"ABC", 1, CutSide::kEnd, "\x10"},          {"ABC", 0, CutSide::kStart, "\x11"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitGlyphs(c.text, c.width, c.side), c.fitted) << c.text << " in " << c.width;
  }
}

TEST(NameGlyphsTest, APathLineEndsInsideTheFrameAndKeepsTheFileName) {
  Screen screen;
  screen.DrawFrame();
  const std::string dir = "/home/player/" + std::string(80, 'd') + "/SAVEGAME/";
  PrintPathLine(screen, 2, 2, "Editing ", dir + Utf8(u8"Über.SAV"));
  EXPECT_EQ(screen.Text(2, 1, 11), "\272Editing \021d");
  // The path has columns 10 to 79, so the mark and its last 69 glyphs fit and column 80 keeps the
  // frame.
  EXPECT_EQ(screen.Text(2, 63, 18), "SAVEGAME/\232ber.SAV\272");

  // A short path is written whole and touches nothing after it.
  PrintPathLine(screen, 3, 2, "Editing ", "/g/SAVEGAME/A.SAV");
  EXPECT_EQ(screen.Text(3, 1, 27), "\272Editing /g/SAVEGAME/A.SAV ");

  // On a message row the line may run to the last column.
  PrintPathLine(screen, 22, 5, "I could find no files in ", dir, Screen::kColumns);
  EXPECT_EQ(screen.Text(22, 30, 1), "\021");
  EXPECT_EQ(screen.Text(22, 71, 10), "/SAVEGAME/");
}

}  // namespace
}  // namespace sgedit
