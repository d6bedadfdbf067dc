// SPDX-License-Identifier: MIT
// The 80x25 text screen as a model of cells. Every screen of the editor draws
// here; the terminal backend only renders it, and tests read it directly.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace sgedit {

// PC text colours: low nibble foreground, high nibble background.
struct Colour {
  uint8_t foreground = 7;
  uint8_t background = 0;
  bool operator==(const Colour&) const = default;
};

struct Cell {
  uint8_t glyph = ' ';  // a code page 437 byte
  Colour colour;
  bool operator==(const Cell&) const = default;
};

struct ScreenColours {
  int16_t NormalForeground;
  int16_t NormalBackground;
  int16_t HighlightForeground;
  int16_t HighlightBackground;
};

// Light grey on black for ordinary output, light cyan on black highlighted.
inline constexpr ScreenColours kEditorColours{7, 0, 11, 0};

// The frame fills rows 1 to 21; prompts, progress and messages go to the rows
// below it.
inline constexpr int kFrameBottomRow = 21;
// The working area inside the frame's sides.
inline constexpr int kFirstInnerColumn = 2;
inline constexpr int kLastInnerColumn = 79;
inline constexpr int kFirstMessageRow = 22;
inline constexpr int kSecondMessageRow = 23;
inline constexpr int kThirdMessageRow = 24;

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;

  explicit Screen(ScreenColours colours = kEditorColours);

  void SetColours(ScreenColours colours) { colours_ = colours; }
  Colour Normal() const;
  Colour Highlight() const;

  // Text is written from (row, col) rightwards and clipped at column 80:
  // nothing ever wraps or scrolls. Rows and columns count from 1.
  void PrintAt(int row, int col, std::string_view text);
  void PrintHighlighted(int row, int col, std::string_view text);
  void PrintIn(Colour colour, int row, int col, std::string_view text);

  void ClearScreen();
  void ClearMessageRows();
  // Clears the whole screen and draws the empty frame.
  void DrawFrame();

  // The value's last character stands in column col - 1; a non-negative value
  // gets one blank before its digits.
  void PrintIntegerRight(int row, int col, int16_t value);
  void PrintLongRight(int row, int col, int32_t value);

  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  // The 80 glyph bytes of a row.
  std::string Row(int row) const;
  // The glyph bytes of columns [col, col + length) of a row.
  std::string Text(int row, int col, int length) const;

  // Bumped on every change, so that two states of the screen can be told
  // apart (tests see with it whether a key changed the screen at all).
  uint64_t Version() const { return version_; }

 private:
  static int Index(int row, int col) { return (row - 1) * kColumns + (col - 1); }
  void PrintNumberRight(int row, int col, int32_t value);

  ScreenColours colours_;
  std::array<Cell, kRows * kColumns> cells_{};
  uint64_t version_ = 0;
};

}  // namespace sgedit
