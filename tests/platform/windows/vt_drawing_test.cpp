// SPDX-License-Identifier: MIT

#include "platform/windows/vt_drawing.h"

#include <gtest/gtest.h>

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

  // The ASSERT macros return from this function only, so a fault drops the rest of the piece while
  // the calling test goes on.
  void Write(const VtPiece& piece) {
    // Local to the call, so that nothing carries over from the piece before: each one has to set
    // all four itself.
    std::optional<int> row, column, foreground, background;
    const std::wstring& text = piece.text;
    for (size_t i = 0; i < text.size(); ++i) {
      const wchar_t c = text[i];
      if (c == L'\x1b') {
        ASSERT_LT(i + 1, text.size());
        ASSERT_EQ(text[i + 1], L'[') << "an escape that is no CSI";
        // Finds the sequence's final character. In "\x1b[3;5H" the parameters start at index 2 and
        // end is 5, the "H"; the numbers 3 and 5 then mean row 2 and column 4, as CUP counts from
        // 1.
        const size_t end = text.find_first_not_of(L"0123456789;", i + 2);
        ASSERT_NE(end, std::wstring::npos) << "an unfinished sequence";
        const std::vector<int> numbers = Numbers(text.substr(i + 2, end - i - 2));
        if (text[end] == L'H') {
          ASSERT_EQ(numbers.size(), 2u);
          row = numbers[0] - 1;
          column = numbers[1] - 1;
          EXPECT_EQ(*row, piece.row) << "the piece moves to another row than it names";
        } else {
          ASSERT_EQ(text[end], L'm') << "a sequence other than CUP or SGR";
          for (int n : numbers) {
            if (n >= 30 && n <= 37) {
              foreground = n - 30;
            } else if (n >= 90 && n <= 97) {
              // The bright colours follow the eight normal ones: 94 becomes 12, which AnsiToPc
              // turns into the PC's 9, bright blue.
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
        // Stops on the final character; the loop's own ++i then steps past it.
        i = end;
        continue;
      }
      ASSERT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "control character " << int(c);
      ASSERT_TRUE(row && column && foreground && background)
          << "a glyph before the piece placed the cursor and named both colours";
      ASSERT_LT(*column, kColumns) << "a glyph beyond the row's end";
      // The attribute holds the foreground in its low four bits and the background in the next
      // four: blue on red, 4 and 1 in the terminal's numbering, becomes 0x41.
      cells_[static_cast<size_t>(*row * kColumns + *column)] =
          Cell(c, static_cast<WORD>(AnsiToPc(*foreground) | AnsiToPc(*background) << 4));
      ++*column;
      // Counts every glyph written, even one that leaves its cell as it was, which comparing cells
      // cannot show.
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

}  // namespace
}  // namespace sgedit::platform::windows
