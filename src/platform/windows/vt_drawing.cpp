// SPDX-License-Identifier: MIT

#include "platform/windows/vt_drawing.h"

#include <algorithm>
#include <optional>

namespace sgedit::platform::windows {
namespace {

// The PC colours run blue, green, red; the terminal's red, green, blue.
int AnsiColour(int pc_colour) {
  // Swaps bits 1 and 4 and keeps bit 2, so PC cyan 3 becomes 6; the brightness bit 8 is dropped
  // here and handled by SgrCode.
  return (pc_colour & 2) | ((pc_colour & 1) << 2) | ((pc_colour & 4) >> 2);
}

int SgrCode(int pc_colour, int dark_base, int bright_base) {
  return ((pc_colour & 8) != 0 ? bright_base : dark_base) + AnsiColour(pc_colour);
}

std::wstring CursorTo(int row, int column) {
  return L"\x1b[" + std::to_wstring(row + 1) + L";" + std::to_wstring(column + 1) + L"H";
}

bool SameCell(const CHAR_INFO& a, const CHAR_INFO& b) {
  return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
}

}  // namespace

std::wstring VtColours(WORD attributes) {
  // Attribute 0x1E, yellow on blue, gives 93 and 44.
  return L"\x1b[" + std::to_wstring(SgrCode(attributes & 15, 30, 90)) + L";" +
         std::to_wstring(SgrCode((attributes >> 4) & 15, 40, 100)) + L"m";
}

std::vector<VtPiece> VtPieces(std::span<const CHAR_INFO> cells, std::span<const CHAR_INFO> shown,
                              int columns, size_t max_length) {
  max_length = std::min(max_length, static_cast<size_t>(columns - kVtWriteColumn));
  std::vector<VtPiece> pieces;
  // The piece being filled and the attributes its text has set last.
  std::optional<VtPiece> piece;
  WORD colours = 0;
  const auto finish = [&] {
    if (piece) pieces.push_back(std::move(*piece));
    piece.reset();
  };
  for (size_t index = 0; index < cells.size(); ++index) {
    const int row = static_cast<int>(index) / columns;
    const int column = static_cast<int>(index) % columns;
    if (column == 0) finish();
    const CHAR_INFO& cell = cells[index];
    if (!shown.empty() && SameCell(cell, shown[index])) {
      finish();
      continue;
    }
    const std::wstring change =
        piece && cell.Attributes == colours ? L"" : VtColours(cell.Attributes);
    if (piece && piece->text.size() + change.size() + 1 > max_length) finish();
    if (!piece) {
      piece = VtPiece{{kVtWriteColumn, static_cast<SHORT>(row)},
                      CursorTo(row, column) + VtColours(cell.Attributes)};
    } else {
      piece->text += change;
    }
    colours = cell.Attributes;
    piece->text += cell.Char.UnicodeChar;
  }
  finish();
  return pieces;
}

VtPiece VtOwnColours(SHORT row) { return {{kVtWriteColumn, row}, L"\x1b[0m"}; }

}  // namespace sgedit::platform::windows
