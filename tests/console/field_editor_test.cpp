// SPDX-License-Identifier: MIT

#include "console/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ScriptedConsole;

// Runs the numeric field editor on scripted keys at one fixed place on the screen. Each test
// queues keys in a ScriptedConsole, calls EditLongField or EditIntegerField, and compares the
// returned exit, the caller's variable and the cells left behind. Where the steps in between
// matter, the tests look at the recorded frames: frame n, counted from 0, is the screen on which
// key n was read.
constexpr int kRow = 10;
// Leftmost cell of the field. Tests also print marks and number heads up to four cells further
// left, so those columns must exist.
constexpr int kColumn = 30;

const Key kF1 = keys::Extended(59);
const Key kHome = keys::Extended(71);

// Looks at the colour of the field's own cells only and stops at the first mismatch; a width of 0
// would pass.
bool AllIn(const Screen& screen, Colour colour, int width) {
  for (int col = kColumn; col < kColumn + width; ++col) {
    if (screen.At(kRow, col).colour != colour) return false;
  }
  return true;
}

constexpr FieldExit kSave = FieldExit::kSave;
constexpr FieldExit kEsc = FieldExit::kEsc;

// The keys are typed as their DOS bytes: "\r" Enter, "\b" Backspace, "\x1b" Esc.
struct FieldCase {
  const char* name;
  int32_t value;
  int32_t low;
  int32_t high;
  int width;
  // Must hold every key up to the one that ends the field. An out-of-range number needs two exits:
  // the first only shows the limit, the second leaves.
  std::string typed;
  FieldExit exit;
  // The caller's variable after the call, which can differ from the cells: -12345 in five cells
  // shows 12345, yet an untouched Enter keeps -12345.
  int32_t stored;
  // Exactly width characters, right-aligned, as they stand after the call.
  std::string field;
  // Not the same as exit being kEsc: Esc on an out-of-range number sets it and editing goes on, so
  // a later Enter returns kSave with this still true.
  bool escaped;
};

// Editing works on the text shown, not on the stored number. From 1234, two Backspaces leave 12
// and a 7 makes 127; from -12345 shown as 12345, one Backspace gives 1234. With 99 typed against a
// limit of 50, Enter shows 50, Backspace leaves 5 and the next Enter stores 5. After 40000 and Esc
// the limit appears, but Enter then brings back the entry value 1234.
TEST(FieldEditorTest, EditsLimitsAndStoresAsTheKeysSay) {
  const FieldCase cases[] = {
      {"Enter without typing keeps the value", 1234, 0, 32000, 5, "\r", kSave, 1234, " 1234",
       false},
      {"the first digit replaces the number", 1234, 0, 32000, 5, "56\r", kSave, 56, "   56", false},
      {"Backspace edits the number shown", 1234, 0, 32000, 5, "\b\b7\r", kSave, 127, "  127",
       false},
      {"Backspace on a single digit leaves 0", 7, 0, 32000, 5, "\b\r", kSave, 0, "    0", false},
      {"Backspace on 0 leaves 0", 0, 0, 32000, 5, "\b\b\r", kSave, 0, "    0", false},
      {"a typed 0 is replaced by the next digit", 1234, 0, 32000, 5, "005\r", kSave, 5, "    5",
       false},
      {"a 0 left by Backspace is replaced", 7, 0, 32000, 5, "\b34\r", kSave, 34, "   34", false},
      {"no more digits than the width", 0, 0, 100000, 5, "123456\r", kSave, 12345, "12345", false},
      {"Backspace makes room in a full field", 12345, 0, 32000, 5, "\b6\r", kSave, 12346, "12346",
       false},
      {"Backspace makes room after typing", 0, 0, 100000, 5, "98765\b\b12\r", kSave, 98712, "98712",
       false},
      {"Backspace makes room beside a sign", -1234, -9999, 9999, 5, "\b5\r", kSave, -1235, "-1235",
       false},
      {"above the high limit", 0, 0, 32000, 5, "32001\r\r", kSave, 32000, "32000", false},
      {"below the low limit", 50, 10, 100, 3, "5\r\r", kSave, 10, " 10", false},
      {"a limit after typing stays editable", 0, 0, 50, 5, "99\r\b\r", kSave, 5, "    5", false},
      {"out of range on entry", 40000, 0, 32000, 5, "\r\r", kSave, 32000, "32000", false},
      {"below the limits on entry", -5, 0, 100, 3, "\r\r", kSave, 0, "  0", false},
      {"a digit replaces an entry limit", 40000, 0, 32000, 5, "\r7\r", kSave, 7, "    7", false},
      {"Backspace shortens a negative number", -123, -999, 999, 5, "\b\r", kSave, -12, "  -12",
       false},
      {"digits after a lone minus sign", -123, -999, 999, 5, "\b\b\b7\r", kSave, -7, "   -7",
       false},
      {"a lone minus sign reads as 0", -123, -999, 999, 5, "\b\b\b\r", kSave, 0, "    0", false},
      {"an untouched long number is kept", -12345, -32768, 32767, 5, "\r", kSave, -12345, "12345",
       false},
      {"a long entry value out of range", -40000, -32768, 32767, 5, "\r\r", kSave, -32768, "32768",
       false},
      {"Backspace edits what a long number shows", -12345, -32768, 32767, 5, "\b\r", kSave, 1234,
       " 1234", false},
      {"Esc in range discards the typing", 1234, 0, 32000, 5, "99\x1b", kEsc, 1234, " 1234", true},
      {"Esc out of range clamps, goes on, never stores", 1234, 0, 32000, 5, "40000\x1b\r", kSave,
       1234, " 1234", true},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole t;
    t.keys.Type(c.typed);
    // Marks touching both ends of the field; reading width + 2 cells afterwards shows that neither
    // neighbour was overwritten.
    t.screen().PrintAt(kRow, kColumn - 1, "<");
    t.screen().PrintAt(kRow, kColumn + c.width, ">");
    int32_t value = c.value;

    EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, c.low, c.high, c.width),
              (FieldResult{c.exit, c.escaped}));
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(t.screen().Text(kRow, kColumn - 1, c.width + 2), "<" + c.field + ">");
    EXPECT_TRUE(AllIn(t.screen(), t.screen().Normal(), c.width));
    // Catches a field that leaves too early, for instance on the first Enter of an out-of-range
    // number, which would leave the second unread.
    EXPECT_EQ(t.keys.Remaining(), 0u);
  }
}

TEST(FieldEditorTest, EachExitKeyReturnsHowTheFieldWasLeftAndStores) {
  const struct {
    Key key;
    FieldExit exit;
  } cases[] = {
      {keys::kLeft, FieldExit::kLeft},
      {keys::kRight, FieldExit::kRight},
      {keys::kUp, FieldExit::kUp},
      {keys::kDown, FieldExit::kDown},
      {keys::kPgUp, FieldExit::kPgUp},
      {keys::kPgDn, FieldExit::kPgDn},
      {keys::kEnter, kSave},
      {"S", kSave},
      {"s", kSave},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    ScriptedConsole t;
    // The 4 replaces 1234 and the 2 is appended, so 42 is in range and every exit key must store
    // it at once.
    t.keys = {"4", "2", c.key};
    int32_t value = 1234;
    EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, 0, 32000, 5),
              (FieldResult{c.exit, false}));
    EXPECT_EQ(value, 42);
  }
}

// The field as the screen showed it at the n-th wait for a key.
std::string FieldShown(const ScriptedConsole& t, size_t n) {
  // Reads five cells whatever the field's width, so it suits only fields of width 5.
  return t.Shown(n).Text(kRow, kColumn, 5);
}

TEST(FieldEditorTest, OnlyKeysThatEditTheFieldRedrawIt) {
  ScriptedConsole t;
  // Five digits fill the field and the 6 is dropped. The keys after it, including the minus sign,
  // must do nothing until Enter.
  t.keys = {"1", "2", "3", "4", "5", "6", "a", "-", "\t", " ", kF1, kHome, keys::kEnter};
  int32_t value = 0;
  EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, 0, 100000, 5),
            (FieldResult{kSave, false}));
  EXPECT_EQ(value, 12345);

  // A screen's version changes on every write: an unchanged version proves
  // nothing was written since the previous wait.
  const auto& frames = t.recorder.frames;
  // One frame for each key: frames[5] is what the 6 was read on, frames[6] shows its effect, and
  // frames[12] is what Enter was read on.
  ASSERT_EQ(frames.size(), 13u);
  // The dropped sixth digit still redraws the field, unchanged.
  EXPECT_GT(frames[6].Version(), frames[5].Version());
  EXPECT_EQ(FieldShown(t, 6), "12345");
  // From there on only ignored keys were read until Enter: nothing was written.
  for (size_t i = 7; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].Version(), frames[6].Version()) << i;
  }
}

TEST(FieldEditorTest, OutOfRangeShowsTheLimitHighlightedAndWaits) {
  ScriptedConsole t;
  t.keys = {"3", "2", "0", "0", "1", keys::kEnter, keys::kEnter};
  int32_t value = 7;
  EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, 0, 32000, 5),
            (FieldResult{kSave, false}));
  EXPECT_EQ(value, 32000);

  const auto& frames = t.recorder.frames;
  // Five digits and two Enters. The first Enter is read on frames[5] with 32001 showing; it puts
  // the limit 32000 into frames[6], and the second Enter accepts it.
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(FieldShown(t, 0), "    7");
  EXPECT_EQ(FieldShown(t, 5), "32001");
  EXPECT_EQ(FieldShown(t, 6), "32000");
  for (const Screen& frame : frames) EXPECT_TRUE(AllIn(frame, frame.Highlight(), 5));
  // The highlight marks a field that is waiting for keys, so it must be gone once the call
  // returns.
  EXPECT_TRUE(AllIn(t.console.screen, t.console.screen.Normal(), 5));
}

TEST(FieldEditorTest, TheHeadOfALongerNumberLeftOfTheFieldGoesOnceTheFieldChanges) {
  // The screen drew the number right-aligned to end with the field, and a
  // mark of its own further left that the field must never touch.
  const struct {
    const char* name;
    int32_t value;
    int32_t low;
    int width;
    // Cells the number was drawn in, counted back from the field's right end. With 6 and a field
    // of 5, one cell to the left may be cleared; with 0, none.
    int drawn_width;
    std::vector<Key> keys;
    std::string head_at_second_key;  // the three cells left of the field
  } cases[] = {
      {"an untouched number keeps its sign", -10000, -32768, 5, 6, {keys::kEnter}, "  -"},
      {"a typed digit clears the sign", -10000, -32768, 5, 6, {"5", keys::kEnter}, "   "},
      {"Backspace clears the sign", -10000, -32768, 5, 6, {"\b", keys::kEnter}, "   "},
      {"a limit clears the sign", -10000, 0, 5, 6, {keys::kEnter, keys::kEnter}, "   "},
      {"leading digits go too", 1000, 0, 3, 6, {"\b", keys::kEnter}, "   "},
      {"without a drawn width nothing is touched",
       -10000,
       -32768,
       5,
       0,
       {"5", keys::kEnter},
       "  -"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole t;
    t.screen().PrintAt(kRow, kColumn - 4, ">");
    // The column passed is one past the number's last cell, so -10000 in a field of 5 has its sign
    // at kColumn - 1.
    t.screen().PrintLongRight(kRow, kColumn + c.width, c.value);
    for (const Key& key : c.keys) t.keys.Add(key);
    int32_t value = c.value;
    EditLongField(t.console, kRow, kColumn, value, c.low, 32000, c.width, c.drawn_width);
    // The last wait before the field closes. In the case with a single Enter this is the first
    // frame, since no second wait happens.
    const Screen& second = t.Shown(c.keys.size() - 1);
    EXPECT_EQ(second.Text(kRow, kColumn - 3, 3), c.head_at_second_key);
    EXPECT_EQ(t.screen().Text(kRow, kColumn - 4, 1), ">");
  }
}

TEST(FieldEditorTest, IntegerFieldStoresIntoItsSixteenBitVariable) {
  // The console and the variable are reused below, so each call starts from what the one before
  // left.
  ScriptedConsole t;
  int16_t value = 100;
  t.keys = {"2", "5", "5", keys::kEnter};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, 0, 255, 3),
            (FieldResult{kSave, false}));
  EXPECT_EQ(value, 255);

  // 99999 does not fit in 16 bits and must be limited before it is narrowed; cut to 16 bits first,
  // it would become -31073, which is within the limits. The first PgDn shows 32767 and the second
  // leaves.
  t.keys = {"9", "9", "9", "9", "9", keys::kPgDn, keys::kPgDn};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, -32768, 32767, 5),
            (FieldResult{FieldExit::kPgDn, false}));
  EXPECT_EQ(value, 32767);

  // Five cells cannot show the sign, so the value must survive an exit without edits instead of
  // being read back from the screen.
  value = -12345;
  t.keys = {keys::kRight};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, -32768, 32767, 5),
            (FieldResult{FieldExit::kRight, false}));
  EXPECT_EQ(value, -12345);

  t.keys = {"5", keys::kEsc};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, -32768, 32767, 5),
            (FieldResult{kEsc, true}));
  EXPECT_EQ(value, -12345);
}

}  // namespace
}  // namespace sgedit
