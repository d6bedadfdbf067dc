// SPDX-License-Identifier: MIT

#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::RowText;

// Draws on a Screen and reads back its glyphs, rows and colours. Rows run from 1 to 25 and columns
// from 1 to 80, and glyphs are code page 437 bytes. Each test makes its own Screen, so the tests
// do not depend on their order. This colour is what text and blanks have unless they were printed
// highlighted.
const Colour kNormal{7, 0};
using testing::kHighlight;

TEST(ScreenTest, DrawFrameDrawsTheDoubleLineFrameAndBlanksEverythingElse) {
  Screen screen;
  screen.PrintAt(10, 10, "old text");
  screen.PrintAt(25, 1, "old message");
  screen.DrawFrame();

  // In code page 437, C9 and BB are the upper corners, CD the horizontal and BA the vertical
  // double line. Two corners and 78 lines fill the 80 columns.
  EXPECT_EQ(screen.Row(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int row = 2; row <= 20; ++row) {
    EXPECT_EQ(screen.Row(row), "\xBA" + std::string(78, ' ') + "\xBA") << "row " << row;
  }
  EXPECT_EQ(screen.Row(21), "\xC8" + std::string(78, '\xCD') + "\xBC");
  for (int row = 22; row <= 25; ++row) EXPECT_EQ(RowText(screen, row), "") << "row " << row;
  EXPECT_EQ(screen.At(1, 80).colour, kNormal);
}

TEST(ScreenTest, PrintAtClipsAtColumn80AndNeverWraps) {
  Screen screen;
  screen.PrintAt(25, 75, "1234567890");
  // Six cells are left from column 75 on. Row 25 is the last, so a scroll would show in row 24 and
  // a wrap to the top in row 1.
  EXPECT_EQ(screen.Text(25, 75, 6), "123456");
  EXPECT_EQ(RowText(screen, 24), "");
  EXPECT_EQ(RowText(screen, 1), "");

  screen.PrintAt(3, 80, "XY");
  EXPECT_EQ(screen.At(3, 80).glyph, 'X');
  EXPECT_EQ(RowText(screen, 4), "");
}

TEST(ScreenTest, PrintAtOutsideTheScreenChangesNothing) {
  Screen screen;
  const Screen blank;
  screen.PrintAt(0, 1, "above");
  screen.PrintAt(26, 1, "below");
  screen.PrintAt(5, 81, "right");
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(screen.Row(row), blank.Row(row));
}

TEST(ScreenTest, PrintHighlightedUsesTheHighlightColoursOnlyForItsText) {
  Screen screen;
  screen.PrintHighlighted(4, 10, "Edit");
  // Edit ends in column 13, so this checks that the highlight does not carry over to the next
  // print.
  screen.PrintAt(4, 14, "!");
  EXPECT_EQ(screen.At(4, 10).colour, kHighlight);
  EXPECT_EQ(screen.At(4, 13).colour, kHighlight);
  EXPECT_EQ(screen.At(4, 14).colour, kNormal);
}

TEST(ScreenTest, ClearMessageRowsBlanksRows22To25Only) {
  Screen screen;
  screen.PrintAt(21, 1, "frame");
  for (int row = 22; row <= 25; ++row) screen.PrintHighlighted(row, 1, std::string(80, 'x'));
  screen.ClearMessageRows();
  EXPECT_EQ(RowText(screen, 21), "frame");
  for (int row = 22; row <= 25; ++row) {
    EXPECT_EQ(RowText(screen, row), "");
    EXPECT_EQ(screen.At(row, 80).colour, kNormal);
  }
}

// A number gets a minus or a blank in front and ends in column col - 1: 3 at column 25 fills 23
// and 24, and -120 at column 50 fills 46 to 49.
struct RightAlignedCase {
  int col;
  int32_t value;
  int first_col;     // where the text starts
  std::string text;  // what stands from first_col on
};

TEST(ScreenTest, PrintsNumbersRightAlignedEndingBeforeTheColumn) {
  const RightAlignedCase cases[] = {
      {25, 3, 23, " 3"},       {50, -120, 46, "-120"},
      {4, 32000, 1, " 32000"},  // no room left of column 4: starts in column 1
      {30, 0, 28, " 0"},       {30, -7, 28, "-7"},
  };
  for (const auto& c : cases) {
    Screen screen;
    // The filler shows any cell overwritten to the left or right of the number.
    screen.PrintAt(12, 1, std::string(80, '#'));
    screen.PrintLongRight(12, c.col, c.value);
    const int length = static_cast<int>(c.text.size());
    EXPECT_EQ(screen.Text(12, c.first_col, length), c.text) << c.value;
    if (c.first_col > 1) {
      EXPECT_EQ(screen.At(12, c.first_col - 1).glyph, '#') << c.value;
    }
    EXPECT_EQ(screen.At(12, c.first_col + length).glyph, '#') << c.value;
    EXPECT_EQ(screen.At(12, c.first_col + length - 1).colour, kNormal) << c.value;
  }
}

TEST(ScreenTest, PrintIntegerRightShowsSixteenBitValues) {
  Screen screen;
  // The lowest 16-bit value needs six cells, 44 to 49.
  screen.PrintIntegerRight(5, 50, -32768);
  EXPECT_EQ(screen.Text(5, 44, 6), "-32768");
}

}  // namespace
}  // namespace sgedit
