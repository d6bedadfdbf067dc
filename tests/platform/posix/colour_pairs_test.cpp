// SPDX-License-Identifier: MIT

#include "platform/posix/colour_pairs.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <vector>

namespace sgedit::platform::posix {
namespace {

using PairMade = std::tuple<short, short, short>;  // pair, foreground, background

// The pairs a terminal was asked to make; it refuses from refuse_from on.
struct FakeTerminal {
  // Holds accepted pairs only, in the order they were made; a refused one leaves no trace.
  std::vector<PairMade> made;
  // Pair numbers in these tests stay below 256, so the default refuses nothing.
  short refuse_from = 256;

  // The function keeps a pointer to this object, so the terminal must outlive the ColourPairs and
  // stay where it is. The tests declare it first for that reason.
  ColourPairs::InitPair Init() {
    return [this](short pair, short foreground, short background) {
      if (pair >= refuse_from) return false;
      made.emplace_back(pair, foreground, background);
      return true;
    };
  }
};

TerminalColours Terminal(ColourMode mode, int pair_limit = 256) {
  return {mode, true, true, pair_limit};
}

// Curses' colours (red 1, blue 4) are the PC's (blue 1, red 4) swapped.
TEST(ColourPairsTest, SixteenColoursGetAPairEachWithRedAndBlueSwapped) {
  FakeTerminal terminal;
  ColourPairs pairs(Terminal(ColourMode::kSixteen), terminal.Init());
  EXPECT_EQ(pairs.StyleOf({7, 0}).pair, 0);  // ordinary text keeps pair 0
  // These references are read after further StyleOf calls, so adding a colour must not move or
  // overwrite styles handed out before.
  const CellStyle& white_on_blue = pairs.StyleOf({15, 1});
  const CellStyle& red_on_grey = pairs.StyleOf({4, 7});
  const CellStyle& yellow_on_red = pairs.StyleOf({14, 4});
  // The swap exchanges the bits 1 and 4 and keeps 2 and 8: yellow 14 is 8+4+2 and becomes 8+2+1 =
  // 11, while 7 and 15 stay as they are.
  EXPECT_EQ(terminal.made, (std::vector<PairMade>{{1, 15, 4}, {2, 1, 7}, {3, 11, 1}}));
  EXPECT_EQ(white_on_blue.pair, 1);
  EXPECT_EQ(red_on_grey.pair, 2);
  EXPECT_EQ(yellow_on_red.pair, 3);
  EXPECT_FALSE(white_on_blue.bold || white_on_blue.reverse);
  // A colour asked for again reuses its pair.
  EXPECT_EQ(pairs.StyleOf({15, 1}).pair, 1);
  EXPECT_EQ(terminal.made.size(), 3u);
}

TEST(ColourPairsTest, EveryPcColourOfSixteenIsADistinctPair) {
  FakeTerminal terminal;
  ColourPairs pairs(Terminal(ColourMode::kSixteen), terminal.Init());
  std::set<short> seen;
  for (uint8_t background = 0; background < 16; ++background) {
    for (uint8_t foreground = 0; foreground < 16; ++foreground) {
      const CellStyle style = pairs.StyleOf({foreground, background});
      EXPECT_FALSE(style.reverse) << int(foreground) << "/" << int(background);
      seen.insert(style.pair);
    }
  }
  EXPECT_EQ(seen.size(), 256u);
  // One fewer than the colours seen, because grey on black uses pair 0, which is never made. The
  // 256 pairs are then exactly used up.
  EXPECT_EQ(terminal.made.size(), 255u);
}

TEST(ColourPairsTest, EightColoursShowABrightForegroundBoldOnItsDarkPair) {
  FakeTerminal terminal;
  ColourPairs pairs(Terminal(ColourMode::kEight), terminal.Init());
  const CellStyle dark = pairs.StyleOf({4, 1});
  // Taking 8 off both gives the dark pair: 12 becomes 4 and 9 becomes 1. The bright foreground
  // survives as bold, the bright background is lost.
  const CellStyle bright = pairs.StyleOf({12, 9});
  EXPECT_EQ(dark.pair, bright.pair);
  EXPECT_FALSE(dark.bold);
  EXPECT_TRUE(bright.bold);
  EXPECT_EQ(terminal.made, (std::vector<PairMade>{{1, 1, 4}}));
}

TEST(ColourPairsTest, WithoutColourOnlyAttributesSetTextApart) {
  const struct {
    bool bold_available;
    Colour colour;
    bool bold;
    bool reverse;
  } cases[] = {
      {true, {7, 0}, false, false},   // ordinary text
      {true, {15, 0}, true, false},   // a coloured foreground
      {true, {7, 1}, false, true},    // a coloured background
      {false, {15, 0}, false, true},  // no bold to show it with
  };
  for (const auto& c : cases) {
    FakeTerminal terminal;
    ColourPairs pairs({ColourMode::kNone, false, c.bold_available, 0}, terminal.Init());
    const CellStyle style = pairs.StyleOf(c.colour);
    EXPECT_EQ(style.bold, c.bold) << int(c.colour.foreground) << "/" << int(c.colour.background);
    EXPECT_EQ(style.reverse, c.reverse)
        << int(c.colour.foreground) << "/" << int(c.colour.background);
    // No pair may be asked for without colour, although this terminal would grant it.
    EXPECT_EQ(style.pair, 0);
    EXPECT_TRUE(terminal.made.empty());
  }
}

TEST(ColourPairsTest, AColourBeyondThePairsLeftIsReversedOnPairZero) {
  for (const bool limited : {true, false}) {
    FakeTerminal terminal;
    // The shortage comes about in two ways: a limit of 2 leaves pair 1 alone to be made, or the
    // limit is 256 but the terminal refuses from pair 2 on. Both must end in the same fallback.
    if (!limited) terminal.refuse_from = 2;
    ColourPairs pairs(Terminal(ColourMode::kSixteen, limited ? 2 : 256), terminal.Init());
    EXPECT_EQ(pairs.StyleOf({15, 1}).pair, 1);
    const CellStyle left_over = pairs.StyleOf({14, 4});
    EXPECT_EQ(left_over.pair, 0) << limited;
    // Reversal keeps the text distinct from ordinary text, which uses pair 0 as well.
    EXPECT_TRUE(left_over.reverse) << limited;
    EXPECT_EQ(terminal.made.size(), 1u) << limited;
  }
}

}  // namespace
}  // namespace sgedit::platform::posix
