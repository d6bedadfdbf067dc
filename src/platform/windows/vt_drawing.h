// SPDX-License-Identifier: MIT
// The console's cells as virtual-terminal text, for consoles that take it:
// the cursor moved with CUP and every colour named with SGR, so that the
// picture never depends on which colours a console counts as its defaults.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace sgedit::platform::windows {

// The SGR sequence that sets both colours of a PC attribute byte (low nibble
// foreground, high nibble background): the dark colours as 30-37 and 40-47,
// the bright ones as 90-97 and 100-107.
std::wstring VtColours(WORD attributes);

// The column of the console's buffer from which every piece is written.
// Wine's console keeps its own idea of the terminal's cursor, counting each
// character it is handed (escapes too) as a cell, and moves from that idea to
// where the next write begins by itself: to the first column of the next row
// with "\r\n", which scrolls the terminal when its real cursor stands on the
// bottom row (after a resize, or anything else that moved it). To any other
// column of another row it moves with an absolute CUP, and within a row only
// sideways, which never scrolls.
inline constexpr SHORT kVtWriteColumn = 1;

// One write of a picture: the console's cursor is put at `at`, then `text` is
// written. The text moves the terminal's cursor to its first cell and names
// both colours before its first glyph, so it depends on nothing an earlier
// write left behind, nor on where the console thinks the cursor is.
struct VtPiece {
  COORD at;
  std::wstring text;
};

// The writes that draw every cell of `cells` (rows of `columns` cells) that
// differs from the same cell of `shown`, or every cell when `shown` is empty;
// one run of changed cells of a row after the other, in pieces of at most
// `max_length` characters (at least 19: a cursor move, both colours and one
// glyph) and never longer than the rest of the row from kVtWriteColumn, so
// that the console neither wraps nor scrolls them. The glyphs are the cells'
// characters as they are.
std::vector<VtPiece> VtPieces(std::span<const CHAR_INFO> cells, std::span<const CHAR_INFO> shown,
                              int columns, size_t max_length);

// The write after a picture's pieces that gives the terminal its own colours
// back (on `row`, the row of the last piece): the console does not know of
// the ones the pieces named, so what it writes itself (a repaint, the user's
// screen when the program ends) would otherwise take them on.
VtPiece VtOwnColours(SHORT row);

}  // namespace sgedit::platform::windows
