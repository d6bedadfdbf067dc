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

// One write of a picture. It moves the cursor to its first cell and names
// both colours before its first glyph, so it depends on nothing an earlier
// write left behind.
struct VtPiece {
  SHORT row;  // counted from 0
  std::wstring text;
};

// The writes that draw every cell of `cells` (rows of `columns` cells) that
// differs from the same cell of `shown`, or every cell when `shown` is empty;
// one run of changed cells of a row after the other, in pieces of at most
// `max_length` characters (at least 19: a cursor move, both colours and one
// glyph). The glyphs are the cells' characters as they are.
std::vector<VtPiece> VtPieces(std::span<const CHAR_INFO> cells, std::span<const CHAR_INFO> shown,
                              int columns, size_t max_length);

}  // namespace sgedit::platform::windows
