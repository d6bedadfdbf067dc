#include "console/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ScriptedConsole;

constexpr int kRow = 10;
constexpr int kColumn = 30;

const Key kF1 = keys::Extended(59);
const Key kHome = keys::Extended(71);

bool AllIn(const Screen& screen, Colour colour, int width) {
  for (int col = kColumn; col < kColumn + width; ++col) {
    if (screen.At(kRow, col).colour != colour) return false;
  }
  return true;
}

// What the field showed at each wait for a key, and the screen's version then:
// an unchanged version proves nothing was written since the previous wait.
class FieldRecorder : public Display {
 public:
  struct Frame {
    uint64_t version;
    std::string text;
    bool highlighted;
  };

  explicit FieldRecorder(int width) : width_(width) {}

  void Render(const Screen& screen) override {
    frames.push_back({screen.Version(), screen.Text(kRow, kColumn, width_),
                      AllIn(screen, screen.Highlight(), width_)});
  }
  void ShowProgress(const Screen&) override {}

  std::vector<Frame> frames;

 private:
  int width_;
};

struct RecordedConsole {
  explicit RecordedConsole(int width) : display(width) {}
  ScriptedKeys keys;
  FieldRecorder display;
  Console console{keys, &display};
};

// The keys are typed as their DOS bytes: "\r" Enter, "\b" Backspace, "\x1b" Esc.
struct FieldCase {
  const char* name;
  int32_t value;
  int32_t low;
  int32_t high;
  int width;
  std::string typed;
  std::string exit_code;
  int32_t stored;
  std::string field;
  int16_t escape_flag;
};

TEST(FieldEditorTest, EditsLimitsAndStoresAsTheKeysSay) {
  const FieldCase cases[] = {
      {"Enter without typing keeps the value", 1234, 0, 32000, 5, "\r", "S", 1234, " 1234", 0},
      {"the first digit replaces the number", 1234, 0, 32000, 5, "56\r", "S", 56, "   56", 0},
      {"Backspace edits the number shown", 1234, 0, 32000, 5, "\b\b7\r", "S", 127, "  127", 0},
      {"Backspace on a single digit leaves 0", 7, 0, 32000, 5, "\b\r", "S", 0, "    0", 0},
      {"Backspace on 0 leaves 0", 0, 0, 32000, 5, "\b\b\r", "S", 0, "    0", 0},
      {"a typed 0 is replaced by the next digit", 1234, 0, 32000, 5, "005\r", "S", 5, "    5", 0},
      {"a 0 left by Backspace is replaced", 7, 0, 32000, 5, "\b34\r", "S", 34, "   34", 0},
      {"no more digits than the width", 0, 0, 100000, 5, "123456\r", "S", 12345, "12345", 0},
      {"above the high limit", 0, 0, 32000, 5, "32001\r\r", "S", 32000, "32000", 0},
      {"below the low limit", 50, 10, 100, 3, "5\r\r", "S", 10, " 10", 0},
      {"a limit after typing stays editable", 0, 0, 50, 5, "99\r\b\r", "S", 5, "    5", 0},
      {"out of range on entry", 40000, 0, 32000, 5, "\r\r", "S", 32000, "32000", 0},
      {"below the limits on entry", -5, 0, 100, 3, "\r\r", "S", 0, "  0", 0},
      {"a digit replaces an entry limit", 40000, 0, 32000, 5, "\r7\r", "S", 7, "    7", 0},
      {"Backspace shortens a negative number", -123, -999, 999, 5, "\b\r", "S", -12, "  -12", 0},
      {"digits after a lone minus sign", -123, -999, 999, 5, "\b\b\b7\r", "S", -7, "   -7", 0},
      {"a lone minus sign reads as 0", -123, -999, 999, 5, "\b\b\b\r", "S", 0, "    0", 0},
      {"an untouched long number is kept", -12345, -32768, 32767, 5, "\r", "S", -12345, "12345", 0},
      {"a long entry value out of range", -40000, -32768, 32767, 5, "\r\r", "S", -32768, "32768",
       0},
      {"Backspace edits what a long number shows", -12345, -32768, 32767, 5, "\b\r", "S", 1234,
       " 1234", 0},
      {"Esc in range discards the typing", 1234, 0, 32000, 5, "99\x1b", "X", 1234, " 1234", 1},
      {"Esc out of range clamps, goes on, never stores", 1234, 0, 32000, 5, "40000\x1b\r", "S",
       1234, " 1234", 1},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedConsole t;
    t.keys.Type(c.typed);
    t.screen().PrintAt(kRow, kColumn - 1, "<");
    t.screen().PrintAt(kRow, kColumn + c.width, ">");
    t.console.EscapeFlag = 1;
    int32_t value = c.value;

    EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, c.low, c.high, c.width), c.exit_code);
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(t.screen().Text(kRow, kColumn - 1, c.width + 2), "<" + c.field + ">");
    EXPECT_TRUE(AllIn(t.screen(), t.screen().Normal(), c.width));
    EXPECT_EQ(t.console.EscapeFlag, c.escape_flag);
    EXPECT_EQ(t.keys.Remaining(), 0u);
  }
}

TEST(FieldEditorTest, EachExitKeyReturnsItsCodeAndStores) {
  const struct {
    Key key;
    std::string exit_code;
  } cases[] = {
      {keys::kLeft, "L"},  {keys::kRight, "R"}, {keys::kUp, "U"},
      {keys::kDown, "D"},  {keys::kPgUp, "A"},  {keys::kPgDn, "Z"},
      {keys::kEnter, "S"}, {"S", "S"},          {"s", "S"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.exit_code);
    ScriptedConsole t;
    t.keys = {"4", "2", c.key};
    int32_t value = 1234;
    EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, 0, 32000, 5), c.exit_code);
    EXPECT_EQ(value, 42);
  }
}

TEST(FieldEditorTest, OnlyKeysThatEditTheFieldRedrawIt) {
  RecordedConsole t(5);
  t.keys = {"1", "2", "3", "4", "5", "6", "a", "-", "\t", " ", kF1, kHome, keys::kEnter};
  int32_t value = 0;
  EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, 0, 100000, 5), "S");
  EXPECT_EQ(value, 12345);

  const auto& frames = t.display.frames;
  ASSERT_EQ(frames.size(), 13u);
  // The dropped sixth digit still redraws the field, unchanged.
  EXPECT_GT(frames[6].version, frames[5].version);
  EXPECT_EQ(frames[6].text, "12345");
  // From there on only ignored keys were read until Enter: nothing was written.
  for (size_t i = 7; i < frames.size(); ++i) EXPECT_EQ(frames[i].version, frames[6].version) << i;
}

TEST(FieldEditorTest, OutOfRangeShowsTheLimitHighlightedAndWaits) {
  RecordedConsole t(5);
  t.keys = {"3", "2", "0", "0", "1", keys::kEnter, keys::kEnter};
  int32_t value = 7;
  EXPECT_EQ(EditLongField(t.console, kRow, kColumn, value, 0, 32000, 5), "S");
  EXPECT_EQ(value, 32000);

  const auto& frames = t.display.frames;
  ASSERT_EQ(frames.size(), 7u);
  EXPECT_EQ(frames[0].text, "    7");
  EXPECT_EQ(frames[5].text, "32001");
  EXPECT_EQ(frames[6].text, "32000");
  for (const auto& frame : frames) EXPECT_TRUE(frame.highlighted);
  EXPECT_TRUE(AllIn(t.console.screen, t.console.screen.Normal(), 5));
}

TEST(FieldEditorTest, IntegerFieldStoresIntoItsSixteenBitVariable) {
  ScriptedConsole t;
  int16_t value = 100;
  t.keys = {"2", "5", "5", keys::kEnter};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, 0, 255, 3), "S");
  EXPECT_EQ(value, 255);

  t.keys = {"9", "9", "9", "9", "9", keys::kPgDn, keys::kPgDn};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, -32768, 32767, 5), "Z");
  EXPECT_EQ(value, 32767);

  value = -12345;
  t.keys = {keys::kRight};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, -32768, 32767, 5), "R");
  EXPECT_EQ(value, -12345);

  t.keys = {"5", keys::kEsc};
  EXPECT_EQ(EditIntegerField(t.console, kRow, kColumn, value, -32768, 32767, 5), "X");
  EXPECT_EQ(value, -12345);
  EXPECT_EQ(t.console.EscapeFlag, 1);
}

}  // namespace
}  // namespace sgedit
