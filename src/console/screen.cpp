// SPDX-License-Identifier: MIT

#include "console/screen.h"

#include <string>

namespace sgedit {
namespace {

// Keeps a grid of cells that text is written into through PrintIn; the other print calls only
// choose a colour or a start column first. ClearScreen fills the grid directly. Both raise
// version_ once per call, even if no cell ends up different. A cell stores its colour when
// written, so SetColours affects later writes only.
constexpr uint8_t kTopLeft = 201;
constexpr uint8_t kTopRight = 187;
constexpr uint8_t kBottomLeft = 200;
constexpr uint8_t kBottomRight = 188;
constexpr uint8_t kHorizontal = 205;
constexpr uint8_t kVertical = 186;

// Keeps the low four bits of each value, so 16 becomes 0 and -1 becomes 15.
Colour MakeColour(int16_t foreground, int16_t background) {
  return Colour{static_cast<uint8_t>(foreground & 15), static_cast<uint8_t>(background & 15)};
}

}  // namespace

Screen::Screen(ScreenColours colours) : colours_(colours) { ClearScreen(); }

Colour Screen::Normal() const {
  return MakeColour(colours_.NormalForeground, colours_.NormalBackground);
}

Colour Screen::Highlight() const {
  return MakeColour(colours_.HighlightForeground, colours_.HighlightBackground);
}

void Screen::PrintAt(int row, int col, std::string_view text) { PrintIn(Normal(), row, col, text); }

void Screen::PrintHighlighted(int row, int col, std::string_view text) {
  PrintIn(Highlight(), row, col, text);
}

void Screen::PrintIn(Colour colour, int row, int col, std::string_view text) {
  // A row off the screen leaves version_ alone as well.
  if (row < 1 || row > kRows) return;
  for (char c : text) {
    if (col > kColumns) break;
    // Columns left of 1 are skipped but still counted: "abcd" at column -1 shows "c" in column 1
    // and "d" in column 2.
    if (col >= 1) cells_[Index(row, col)] = Cell{static_cast<uint8_t>(c), colour};
    ++col;
  }
  ++version_;
}

void Screen::ClearScreen() {
  cells_.fill(Cell{' ', Normal()});
  ++version_;
}

void Screen::ClearMessageRows() {
  const std::string blanks(kColumns, ' ');
  for (int row = kFirstMessageRow; row <= kRows; ++row) PrintAt(row, 1, blanks);
}

void Screen::DrawFrame() {
  ClearScreen();
  // The frame's background stays 0 whatever NormalBackground is.
  const Colour frame{static_cast<uint8_t>(colours_.NormalForeground & 15), 0};
  const std::string line(kColumns - 2, static_cast<char>(kHorizontal));
  const std::string vertical(1, static_cast<char>(kVertical));
  PrintIn(frame, 1, 1, std::string(1, static_cast<char>(kTopLeft)));
  PrintIn(frame, 1, 2, line);
  PrintIn(frame, 1, kColumns, std::string(1, static_cast<char>(kTopRight)));
  for (int row = 2; row < kFrameBottomRow; ++row) {
    PrintIn(frame, row, 1, vertical);
    PrintIn(frame, row, kColumns, vertical);
  }
  PrintIn(frame, kFrameBottomRow, 1, std::string(1, static_cast<char>(kBottomLeft)));
  PrintIn(frame, kFrameBottomRow, kColumns, std::string(1, static_cast<char>(kBottomRight)));
  PrintIn(frame, kFrameBottomRow, 2, line);
}

void Screen::PrintIntegerRight(int row, int col, int16_t value) {
  PrintNumberRight(row, col, value);
}

void Screen::PrintLongRight(int row, int col, int32_t value) { PrintNumberRight(row, col, value); }

void Screen::PrintNumberRight(int row, int col, int32_t value) {
  const std::string text = (value < 0 ? "" : " ") + std::to_string(value);
  // 42 at column 10 becomes " 42", three characters from column 7, so the 2 lands in column 9.
  int start = col - static_cast<int>(text.size());
  // Near the left edge the text moves right instead of losing its start, and may then reach col or
  // beyond.
  if (start < 1) start = 1;
  PrintAt(row, start, text);
}

std::string Screen::Row(int row) const { return Text(row, 1, kColumns); }

std::string Screen::Text(int row, int col, int length) const {
  std::string text;
  // Only the right edge is clipped here; row and col must already be in range, as At does not
  // check them.
  for (int c = col; c < col + length && c <= kColumns; ++c) {
    text.push_back(static_cast<char>(At(row, c).glyph));
  }
  return text;
}

}  // namespace sgedit
