// SPDX-License-Identifier: MIT

#include "console/name_glyphs.h"

#include <algorithm>
#include <optional>

#include "console/cp437.h"
#include "console/utf8.h"

namespace sgedit {

std::string NameGlyphs(std::string_view name) {
  std::string glyphs;
  while (!name.empty()) {
    const Utf8Sequence sequence = DecodeUtf8(name);
    if (sequence.code_point) {
      const std::optional<uint8_t> glyph = UnicodeToCp437(*sequence.code_point);
      // Each character becomes exactly one byte, so the size of the result is its width in cells,
      // which FitGlyphs counts on.
      glyphs.push_back(glyph ? static_cast<char>(*glyph) : '?');
    } else {
      glyphs.push_back(name[0]);
    }
    name.remove_prefix(sequence.length);
  }
  return glyphs;
}

std::string FitGlyphs(std::string_view glyphs, int width, CutSide side) {
  // A label as wide as the line makes PathLine pass 0 or less; at least 1 keeps room - 1 from
  // wrapping around.
  const size_t room = static_cast<size_t>(std::max(width, 1));
  if (glyphs.size() <= room) return std::string(glyphs);
  if (side == CutSide::kStart) {
    // The mark takes one cell of the room: SAVEGAME in 5 cells becomes the mark and GAME.
    return kCutStartMark + std::string(glyphs.substr(glyphs.size() - (room - 1)));
  }
  return std::string(glyphs.substr(0, room - 1)) + kCutEndMark;
}

std::string PathLine(std::string_view label, std::string_view path, int width) {
  const int room = width - static_cast<int>(label.size());
  return std::string(label) + FitGlyphs(NameGlyphs(path), room, CutSide::kStart);
}

void PrintPathLine(Screen& screen, int row, int col, std::string_view label, std::string_view path,
                   int last_column) {
  // Both end columns count, hence the + 1: columns 10 to 78 give 69 cells.
  screen.PrintAt(row, col, PathLine(label, path, last_column - col + 1));
}

}  // namespace sgedit
