// SPDX-License-Identifier: MIT

#include "platform/posix/colour_pairs.h"

namespace sgedit::platform::posix {
namespace {

// Curses' number of each of the eight PC colours; PC order is black, blue,
// green, cyan, red, magenta, brown, light grey.
constexpr std::array<short, 8> kCursesColour = {kCursesBlack, 4, 2, 6, 1, 5, 3, kCursesWhite};

}  // namespace

short ColourPairs::PairFor(short foreground, short background) {
  if (terminal_.pair_zero_is_grey_on_black && foreground == kCursesWhite &&
      background == kCursesBlack) {
    return 0;
  }
  short& pair = pairs_[background * 16 + foreground];
  if (pair == 0) {
    if (next_pair_ >= terminal_.pair_limit || next_pair_ >= 256 ||
        !init_pair_(next_pair_, foreground, background)) {
      return -1;
    }
    pair = next_pair_++;
  }
  return pair;
}

const CellStyle& ColourPairs::StyleOf(Colour colour) {
  const int foreground = colour.foreground & 15;
  const int background = colour.background & 15;
  const int index = background * 16 + foreground;
  CellStyle& style = styles_[index];
  if (style_known_[index]) return style;
  style_known_[index] = true;

  const bool ordinary = foreground == 7 && background == 0;
  switch (terminal_.mode) {
    case ColourMode::kNone:
      // Without colour only attributes can tell text apart: a coloured
      // background is reversed, a coloured foreground bold.
      if (!ordinary) {
        if (background != 0 || !terminal_.bold_available) {
          style.reverse = true;
        } else {
          style.bold = true;
        }
      }
      break;
    case ColourMode::kEight:
      style.bold = foreground >= 8;
      style.pair = PairFor(kCursesColour[foreground & 7], kCursesColour[background & 7]);
      break;
    case ColourMode::kSixteen:
      style.pair = PairFor(static_cast<short>((foreground & 8) + kCursesColour[foreground & 7]),
                           static_cast<short>((background & 8) + kCursesColour[background & 7]));
      break;
  }
  if (style.pair < 0) {
    // Out of colour pairs: at least keep the cell apart from ordinary text.
    style.pair = 0;
    style.reverse = true;
  }
  return style;
}

}  // namespace sgedit::platform::posix
