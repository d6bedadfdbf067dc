// SPDX-License-Identifier: MIT
// How a PC colour pair (16 foregrounds, 16 backgrounds) is shown on a curses
// terminal: as a curses colour pair, allocated on first use, with bold for a
// bright foreground on an eight-colour terminal, or by attributes alone on a
// terminal without colour. Draws nothing: the pairs are made through a
// function the console gives.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>

#include "console/screen.h"

namespace sgedit::platform::posix {

enum class ColourMode {
  kNone,     // attributes only
  kEight,    // bright foregrounds are bold
  kSixteen,  // bright colours are curses colours 8-15
};

// What the terminal can do, as curses reports it once it has started.
struct TerminalColours {
  ColourMode mode = ColourMode::kNone;
  // Pair 0 is light grey on black, the colour of ordinary text.
  bool pair_zero_is_grey_on_black = false;
  bool bold_available = false;
  int pair_limit = 0;  // curses' COLOR_PAIRS
};

struct CellStyle {
  bool bold = false;
  bool reverse = false;
  short pair = 0;
};

// Curses' colour numbers (COLOR_BLACK ...), which are the terminal's.
inline constexpr short kCursesBlack = 0;
inline constexpr short kCursesWhite = 7;

class ColourPairs {
 public:
  // Makes curses pair `pair` of two curses colours; false when the terminal
  // refuses it.
  using InitPair = std::function<bool(short pair, short foreground, short background)>;

  ColourPairs(const TerminalColours& terminal, InitPair init_pair)
      : terminal_(terminal), init_pair_(std::move(init_pair)) {}

  // The style of a PC colour, worked out (and its pair made) on first use.
  const CellStyle& StyleOf(Colour colour);

 private:
  // The pair of two curses colours, made on first use; -1 when the terminal
  // has no pair left.
  short PairFor(short foreground, short background);

  TerminalColours terminal_;
  InitPair init_pair_;
  short next_pair_ = 1;
  // Styles by PC colour (background * 16 + foreground), filled on first use.
  std::array<CellStyle, 256> styles_{};
  std::array<bool, 256> style_known_{};
  // Pairs by curses colours (background * 16 + foreground); 0 is not made.
  std::array<short, 256> pairs_{};
};

}  // namespace sgedit::platform::posix
