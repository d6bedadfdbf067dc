// SPDX-License-Identifier: MIT

#include "console/size_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sgedit {
namespace {

using Lines = std::vector<std::string>;

// Checks how text is cut into lines and how the notice about a too small window is placed.
// WrapWords gives lines no longer than the width, and none at all for empty text or a width below
// 1. SizeNotice returns lines with their positions, counted from 0 and centred both ways, with
// halves rounded down.
TEST(WrapWordsTest, BreaksAtBlanksAndCutsWordsLongerThanTheWidth) {
  const struct {
    const char* text;
    int width;
    Lines lines;
  } cases[] = {
      {"one two three", 7, {"one two", "three"}},
      {"one two three", 13, {"one two three"}},
      {"abcdefghij xy", 4, {"abcd", "efgh", "ij", "xy"}},
      {"ab cd", 2, {"ab", "cd"}},
      {"", 10, {}},
      {"words", 0, {}},
      {"words", -3, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WrapWords(c.text, c.width), c.lines) << c.text << " at " << c.width;
  }
}

TEST(SizeNoticeTest, SaysWhatIsNeededAndHowToQuitCentredInWhatFits) {
  const std::vector<NoticeLine> wide = SizeNotice("terminal", 120, 10);
  ASSERT_EQ(wide.size(), 1u);
  const std::string text =
      "sgedit needs a terminal of at least 80x25; this one is 120x10. Please enlarge it. "
      "Press Ctrl-C to quit.";
  EXPECT_EQ(wide[0].text, text);
  EXPECT_EQ(wide[0].row, 4);
  // The text has 103 characters, so it starts in column (120 - 103) / 2 = 8.
  EXPECT_EQ(wide[0].column, (120 - static_cast<int>(text.size())) / 2);

  const std::vector<NoticeLine> narrow = SizeNotice("console", 30, 20);
  Lines texts;
  for (const NoticeLine& line : narrow) {
    EXPECT_LE(line.text.size(), 30u);
    EXPECT_EQ(line.column, (30 - static_cast<int>(line.text.size())) / 2);
    texts.push_back(line.text);
  }
  EXPECT_EQ(texts, (Lines{"sgedit needs a console of at", "least 80x25; this one is",
                          "30x20. Please enlarge it.", "Press Ctrl-C to quit."}));
  // Four lines in 20 rows take rows 8 to 11.
  EXPECT_EQ(narrow.front().row, (20 - 4) / 2);
  EXPECT_EQ(narrow.back().row, narrow.front().row + 3);

  // Too few rows: the first lines, from the top.
  const std::vector<NoticeLine> low = SizeNotice("terminal", 30, 2);
  ASSERT_EQ(low.size(), 2u);
  // Centring four lines in two rows would give -1, so the start is held at 0.
  EXPECT_EQ(low[0].row, 0);
  // Exactly 30 characters: 30x2. still fits here, while 30x20. had to move to the next line.
  EXPECT_EQ(low[1].text, "least 80x25; this one is 30x2.");
  EXPECT_TRUE(SizeNotice("terminal", 0, 0).empty());
}

}  // namespace
}  // namespace sgedit
