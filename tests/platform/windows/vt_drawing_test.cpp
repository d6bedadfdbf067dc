// SPDX-License-Identifier: MIT

#include "platform/windows/vt_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace sgedit::platform::windows {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
// 2000 cells, stored row after row: the cell at a row and column, both counted from 0, has the
// index row * 80 + column.
constexpr size_t kCells = kColumns * kRows;
using Cells = std::vector<CHAR_INFO>;

CHAR_INFO Cell(wchar_t glyph, WORD attributes) {
  CHAR_INFO cell = {};
  cell.Char.UnicodeChar = glyph;
  cell.Attributes = attributes;
  return cell;
}

// Every code page 437 glyph, and the colours changing along each row.
Cells Picture() {
  Cells cells;
  for (size_t index = 0; index < kCells; ++index) {
    const auto glyph = static_cast<wchar_t>(Cp437ToUnicode(static_cast<uint8_t>(index % 256)));
    // The colours change every 7 cells, and 80 is no multiple of 7, so runs of one colour cross
    // the ends of rows: cells 77 to 83 all have attribute 11. The 2000 cells are enough to reach
    // all 256 attributes.
    const auto attributes = static_cast<WORD>((index / 7) % 256);
    cells.push_back(Cell(glyph, attributes));
  }
  return cells;
}

// A terminal that takes the pieces' text: CUP, SGR with the 16 colours, and
// glyphs. Each piece starts knowing neither the cursor nor the colours; a
// glyph before them, any other sequence or control character, and a glyph
// beyond the row's end are faults.
class Terminal {
 public:
  // The starting cells stay wherever no piece writes, so they decide what a cell that was left out
  // looks like afterwards.
  explicit Terminal(Cells cells) : cells_(std::move(cells)) {}

  void Write(const VtPiece& piece) {
    std::optional<int> row, column, foreground, background;
    const std::wstring& text = piece.text;
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      if (c == L'\x1b') {
        ASSERT_LT(i + 1, text.size());
        ASSERT_EQ(text[i + 1], L'[') << "an escape that is no CSI";
        const size_t end = text.find_first_not_of(L"0123456789;", i + 2);
        ASSERT_NE(end, std::wstring::npos) << "an unfinished sequence";
        const std::vector<int> numbers = Numbers(text.substr(i + 2, end - i - 2));
        if (text[end] == L'H') {
          ASSERT_EQ(numbers.size(), 2u);
          row = numbers[0] - 1;
          column = numbers[1] - 1;
          EXPECT_EQ(*row, piece.at.Y) << "the piece moves to another row than it is written on";
        } else {
          ASSERT_EQ(text[end], L'm') << "a sequence other than CUP or SGR";
          for (int n : numbers) {
            if (n >= 30 && n <= 37) {
              foreground = n - 30;
            } else if (n >= 90 && n <= 97) {
              foreground = n - 90 + 8;
            } else if (n >= 40 && n <= 47) {
              background = n - 40;
            } else if (n >= 100 && n <= 107) {
              background = n - 100 + 8;
            } else {
              FAIL() << "SGR " << n;
            }
          }
        }
        i = end;
        continue;
      }
      ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "control character " << int(c);
      ASSERT_TRUE(row && column && foreground && background)
          << "a glyph before the piece placed the cursor and named both colours";
      ASSERT_LT(*column, kColumns) << "a glyph beyond the row's end";
      cells_[static_cast<size_t>(*row * kColumns + *column)] =
          Cell(c, static_cast<WORD>(AnsiToPc(*foreground) | AnsiToPc(*background) << 4));
      ++*column;
      ++glyphs_;
    }
  }

  const Cells& cells() const { return cells_; }
  int glyphs() const { return glyphs_; }

 private:
  static std::vector<int> Numbers(const std::wstring& text) {
    std::vector<int> numbers;
    size_t start = 0;
    while (start <= text.size()) {
      // After the last number find gives npos, which min turns into the text's size; start then
      // lies beyond it and the loop ends. An empty parameter makes std::stoi throw.
      const size_t end = std::min(text.find(L';', start), text.size());
      numbers.push_back(std::stoi(text.substr(start, end - start)));
      start = end + 1;
    }
    return numbers;
  }
  // The terminal's red, green, blue back to the PC's blue, green, red.
  static int AnsiToPc(int colour) {
    // Bits 8 (bright) and 2 (green) stay, while bits 1 and 4 change places.
    return (colour & 8) | (colour & 2) | ((colour & 1) << 2) | ((colour & 4) >> 2);
  }

  Cells cells_;
  int glyphs_ = 0;
};

// Wine's console in front of a terminal. Wine keeps its own idea of the
// terminal's cursor, counting every character of a write as a cell (escapes
// too), and before each write moves from that idea to the write's place by
// itself: "\r\n" to the first column of the next row, "\r" to the first of
// the same row, sideways within a row, an absolute CUP anywhere else. The
// terminal behind it takes those moves, CUP, SGR and glyphs as a VT terminal
// does: a glyph in the last column leaves the cursor there until the next
// glyph wraps it, and a wrap or a line feed on the bottom row scrolls.
class WineTerminal {
 public:
  struct Place {
    int row, column;
  };
  WineTerminal(Cells cells, Place wine_cursor, Place terminal_cursor)
      : cells_(std::move(cells)), wine_(wine_cursor), cursor_(terminal_cursor) {}

  void Write(const VtPiece& piece) {
    // Without wrapping, Wine would store the rest of a longer piece over its
    // start, and send the terminal what its cells then hold.
    ASSERT_LE(piece.at.X + piece.text.size(), size_t{kColumns}) << "a piece past its row's end";
    MoveWineCursorTo({piece.at.Y, piece.at.X});
    Send(piece.text);
    wine_.column += static_cast<int>(piece.text.size());
  }

  const Cells& cells() const { return cells_; }
  int scrolls() const { return scrolls_; }

 private:
  void MoveWineCursorTo(Place to) {
    if (to.row == wine_.row && to.column == wine_.column) return;
    if (to.column == 0 && to.row == wine_.row + 1) {
      Send(L"\r\n");
    } else if (to.row == wine_.row) {
      if (wine_.column >= kColumns) {
        Send(L"\r");
        wine_.column = 0;
      }
      if (to.column > wine_.column)
        Send(L"\x1b[" + std::to_wstring(to.column - wine_.column) + L"C");
      if (to.column < wine_.column)
        Send(L"\x1b[" + std::to_wstring(wine_.column - to.column) + L"D");
    } else {
      Send(L"\x1b[" + std::to_wstring(to.row + 1) + L";" + std::to_wstring(to.column + 1) + L"H");
    }
    wine_ = to;
  }

  void Send(const std::wstring& text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      if (c == L'\r') {
        cursor_.column = 0;
        pending_wrap_ = false;
      } else if (c == L'\n') {
        LineFeed();
      } else if (c == L'\x1b') {
        const size_t end = text.find_first_not_of(L"0123456789;", i + 2);
        ASSERT_NE(end, std::wstring::npos) << "an unfinished sequence";
        Sequence(text[end], text.substr(i + 2, end - i - 2));
        i = end;
      } else {
        if (pending_wrap_) {
          cursor_.column = 0;
          LineFeed();
        }
        cells_[static_cast<size_t>(cursor_.row * kColumns + cursor_.column)] = Cell(c, 0);
        if (cursor_.column + 1 < kColumns) {
          ++cursor_.column;
        } else {
          pending_wrap_ = true;
        }
      }
    }
  }

  void Sequence(wchar_t final, const std::wstring& parameters) {
    pending_wrap_ = false;
    const int first = parameters.empty() ? 1 : std::stoi(parameters);
    switch (final) {
      case L'H': {
        const size_t semicolon = parameters.find(L';');
        cursor_.row = std::clamp(first - 1, 0, kRows - 1);
        cursor_.column =
            std::clamp(std::stoi(parameters.substr(semicolon + 1)) - 1, 0, kColumns - 1);
        break;
      }
      case L'C':
        cursor_.column = std::min(cursor_.column + first, kColumns - 1);
        break;
      case L'D':
        cursor_.column = std::max(cursor_.column - first, 0);
        break;
      case L'm':
        // The picture's own colours are checked by the other tests; here
        // only where the glyphs land counts.
        break;
      default:
        FAIL() << "a sequence ending in " << static_cast<int>(final);
    }
  }

  void LineFeed() {
    pending_wrap_ = false;
    if (cursor_.row + 1 < kRows) {
      ++cursor_.row;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + kColumns);
    cells_.insert(cells_.end(), kColumns, Cell(L' ', 0));
    ++scrolls_;
  }

  Cells cells_;
  Place wine_;
  Place cursor_;
  bool pending_wrap_ = false;
  int scrolls_ = 0;
};

void ExpectSameCells(const Cells& actual, const Cells& expected) {
  // Ends the comparison on different sizes, since the loop indexes both by the first one's.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) {
    EXPECT_EQ(actual[i].Char.UnicodeChar, expected[i].Char.UnicodeChar) << "cell " << i;
    EXPECT_EQ(actual[i].Attributes, expected[i].Attributes) << "cell " << i;
  }
}

TEST(VtDrawingTest, ColoursAreNamedForEveryPcColour) {
  // PC colour n in the terminal's numbering: blue and red change places.
  const std::array<int, 16> terminal_code = {30, 34, 32, 36, 31, 35, 33, 37,
                                             90, 94, 92, 96, 91, 95, 93, 97};
  for (int colour = 0; colour < 16; ++colour) {
    const int on_black = terminal_code[static_cast<size_t>(colour)];
    EXPECT_EQ(VtColours(static_cast<WORD>(colour)), L"\x1b[" + std::to_wstring(on_black) + L";40m")
        << "foreground " << colour;
    // The background is tried with foreground 7, whose code is 37. Background codes lie 10 above
    // the foreground ones: colour 1 makes the attribute 0x17 and the text "\x1b[37;44m".
    EXPECT_EQ(VtColours(static_cast<WORD>(7 | colour << 4)),
              L"\x1b[37;" + std::to_wstring(on_black + 10) + L"m")
        << "background " << colour;
  }
}

TEST(VtDrawingTest, AWholePictureIsDrawnCellForCell) {
  const Cells picture = Picture();
  // The longest CUP here, "\x1b[25;80H", takes 8 characters and the longest SGR, "\x1b[97;107m",
  // takes 9, so 19 can leave room for just two glyphs behind them.
  for (size_t max_length : {size_t{19}, size_t{80}, size_t{100000}}) {
    SCOPED_TRACE("pieces of at most " + std::to_string(max_length));
    // No cell of the picture is a "?" in 0x4E, so a cell that was never written shows up as a
    // difference.
    Terminal terminal(Cells(kCells, Cell(L'?', 0x4E)));
    for (const VtPiece& piece : VtPieces(picture, {}, kColumns, max_length)) {
      EXPECT_LE(piece.text.size(), max_length);
      terminal.Write(piece);
    }
    ExpectSameCells(terminal.cells(), picture);
  }
}

TEST(VtDrawingTest, OnlyTheChangedCellsAreWritten) {
  const Cells shown = Picture();
  struct Case {
    const char* what;
    std::vector<size_t> changed;
  };
  // Cells 158 to 161 are the last two of row 1 and the first two of row 2. In the last case cell
  // 401 gets other colours than its neighbours, so the colours have to change twice within the
  // run.
  const Case cases[] = {
      {"nothing", {}},
      {"the first and the last cell", {0, kCells - 1}},
      {"two runs on a row", {85, 86, 87, 120, 121}},
      {"a run across a row's end", {158, 159, 160, 161}},
      {"a colour change inside a run", {400, 401, 402}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cells picture = shown;
    for (size_t index : c.changed) {
      picture[index].Char.UnicodeChar = L'☺';
      picture[index].Attributes = static_cast<WORD>(index == 401 ? 0x1F : 0x0B);
    }
    // Starts from what is shown, as the cells left out must already be right.
    Terminal terminal(shown);
    const std::vector<VtPiece> pieces = VtPieces(picture, shown, kColumns, kColumns);
    for (const VtPiece& piece : pieces) terminal.Write(piece);
    ExpectSameCells(terminal.cells(), picture);
    // In the case with two runs just 5 glyphs may be written: the cells 88 to 119 between them
    // have to be jumped over, not drawn again.
    EXPECT_EQ(terminal.glyphs(), static_cast<int>(c.changed.size()));
  }
}

// Something moved the terminal's cursor behind Wine's back (a resize, another
// program's output): the pieces still land where they belong, and nothing
// Wine does to reach them scrolls the terminal.
TEST(VtDrawingTest, WinesOwnCursorMovesNeverScrollTheTerminal) {
  using Place = WineTerminal::Place;
  const Cells shown = Picture();
  struct Case {
    const char* what;
    Place wine_cursor;
    Place terminal_cursor;
    std::vector<size_t> changed;  // none: the whole picture is drawn
  };
  const size_t bottom_row = kCells - kColumns;
  const Case cases[] = {
      {"the whole picture, the cursor on the bottom row", {23, 40}, {24, 40}, {}},
      {"the bottom row's start, Wine a row higher",
       {23, 79},
       {24, 0},
       {bottom_row, bottom_row + 1}},
      {"rows 24 and 25, Wine's idea past a row's end",
       {22, 95},
       {23, 79},
       {bottom_row - 80, bottom_row}},
      {"the first and the last cell of the bottom row",
       {24, 60},
       {24, 79},
       {bottom_row, kCells - 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Cells picture = shown;
    for (size_t index : c.changed) picture[index] = Cell(L'☺', 0x0B);
    WineTerminal terminal(c.changed.empty() ? Cells(kCells, Cell(L'?', 0x4E)) : shown,
                          c.wine_cursor, c.terminal_cursor);
    const std::vector<VtPiece> pieces =
        VtPieces(picture, c.changed.empty() ? Cells() : shown, kColumns, kColumns);
    for (const VtPiece& piece : pieces) terminal.Write(piece);
    terminal.Write(VtOwnColours(pieces.back().at.Y));
    EXPECT_EQ(terminal.scrolls(), 0);
    // Colours aside: where each glyph lands.
    for (size_t i = 0; i < kCells; ++i) {
      EXPECT_EQ(terminal.cells()[i].Char.UnicodeChar, picture[i].Char.UnicodeChar) << "cell " << i;
    }
  }
}

}  // namespace
}  // namespace sgedit::platform::windows
