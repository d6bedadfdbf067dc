// SPDX-License-Identifier: MIT
// How names from outside the saved game (file names, paths) are shown: by
// their characters where they are UTF-8, and cut to the room they have with
// a mark where something was cut, so that they never run over the frame or
// another column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/screen.h"

namespace sgedit {

// The code page 437 bytes that show a name: each well-formed UTF-8 character
// as its code page 437 glyph, "?" when the code page has none; every byte
// that is not part of one as its own glyph. The name itself (what a file is
// opened by) is never changed.
std::string NameGlyphs(std::string_view name);

// Which end of a text too long for its room is cut away.
enum class CutSide { kStart, kEnd };

// The marks in the cell where a text was cut: arrows pointing at the side
// that is missing.
inline constexpr char kCutStartMark = '\x11';  // code page 437's left-pointing triangle
inline constexpr char kCutEndMark = '\x10';    // and its right-pointing one

// The glyphs as they fit in width cells (at least 1): unchanged when they
// fit, otherwise cut at side with the mark in the cell at that side.
std::string FitGlyphs(std::string_view glyphs, int width, CutSide side);

// The label and then the path's glyphs, the path cut at its start so that the
// whole takes at most width cells (the label's own are never cut): its end
// names the file.
std::string PathLine(std::string_view label, std::string_view path, int width);

// Writes PathLine from (row, col) on, so that it ends by last_column.
void PrintPathLine(Screen& screen, int row, int col, std::string_view label, std::string_view path,
                   int last_column = kLastInnerColumn);

}  // namespace sgedit
