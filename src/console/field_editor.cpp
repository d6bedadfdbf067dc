// SPDX-License-Identifier: MIT

#include "console/field_editor.h"

#include <algorithm>
#include <optional>

namespace sgedit {

std::string FieldText(int32_t number, int width) {
  const std::string text = std::to_string(number);
  const size_t columns = static_cast<size_t>(width);
  if (text.size() <= columns) return std::string(columns - text.size(), ' ') + text;
  return text.substr(text.size() - columns);
}

namespace {

int TextLength(int32_t number) { return static_cast<int>(std::to_string(number).size()); }

bool IsDigit(const Key& key) { return key.size() == 1 && key[0] >= '0' && key[0] <= '9'; }

// The number in an edited field: blanks skipped, an optional minus sign, then
// the digits. A lone minus sign (left by Backspace) reads as 0.
int64_t ReadFieldNumber(const std::string& field) {
  size_t i = field.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  const bool negative = field[i] == '-';
  if (negative) ++i;
  // Far beyond any 32-bit limit, so a wide field cannot overflow the sum and
  // still compares above every high limit.
  constexpr int64_t kSaturation = int64_t{1} << 40;
  int64_t number = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    number = std::min(number * 10 + (field[i] - '0'), kSaturation);
  }
  return negative ? -number : number;
}

// How a key ends the edit, or nothing for a key that does not end it.
std::optional<FieldExit> ExitOf(const Key& key) {
  if (keys::IsExtended(key)) {
    switch (keys::ScanCode(key)) {
      case keys::kLeftCode:
        return FieldExit::kLeft;
      case keys::kRightCode:
        return FieldExit::kRight;
      case keys::kUpCode:
        return FieldExit::kUp;
      case keys::kDownCode:
        return FieldExit::kDown;
      case keys::kPgUpCode:
        return FieldExit::kPgUp;
      case keys::kPgDnCode:
        return FieldExit::kPgDn;
      default:
        return std::nullopt;
    }
  }
  if (key == keys::kEsc) return FieldExit::kEsc;
  if (key == keys::kEnter || key == "S" || key == "s") return FieldExit::kSave;
  return std::nullopt;
}

// Reads until a key that edits the field or ends the edit. Every other key is
// dropped here, before the field would be redrawn.
Key ReadFieldKey(Console& console) {
  for (;;) {
    Key key = console.ReadKey();
    if (key == keys::kBackspace || IsDigit(key) || ExitOf(key)) return key;
  }
}

template <typename Value>
FieldResult EditField(Console& console, int row, int column, Value& value, int32_t low,
                      int32_t high, int width, int drawn_width) {
  // The cells left of the field that the screen's drawing of a longer number
  // took; blanked once, when the field first stands for another number.
  int head = std::min(std::max(drawn_width - width, 0), column - 1);
  const auto clear_head = [&] {
    if (head == 0) return;
    console.screen.PrintAt(row, column - head, std::string(head, ' '));
    head = 0;
  };
  bool typed = false;
  bool escaped = false;
  std::string field = FieldText(value, width);
  int digit_count = TextLength(value);
  // What the field stands for while the user has typed nothing in it: the
  // variable's number, or the limit it was replaced by.
  int32_t untyped_number = value;
  const std::string lone_zero = std::string(width - 1, ' ') + "0";

  for (;;) {
    if (typed || untyped_number != value) clear_head();
    console.screen.PrintHighlighted(row, column, field);
    const Key key = ReadFieldKey(console);

    if (key == keys::kBackspace) {
      typed = true;
      --digit_count;
      field = " " + field.substr(0, width - 1);
      if (field.find_first_not_of(' ') == std::string::npos) {
        field = lone_zero;
        digit_count = 1;
      }
      continue;
    }
    if (IsDigit(key)) {
      if (!typed) {
        // The first digit starts a new number; the old one is gone.
        field = std::string(width - 1, ' ') + key;
        digit_count = 1;
        typed = true;
      } else if (field == lone_zero) {
        // No number starts with a zero: the digit takes the zero's place.
        field.back() = key[0];
      } else if (digit_count < width) {
        field = (field + key).substr(1);
        ++digit_count;
      }
      continue;
    }

    const FieldExit exit = *ExitOf(key);
    if (exit == FieldExit::kEsc) escaped = true;
    // A field shows only the last width characters of a longer number (-12345
    // in five columns shows 12345), so reading an untouched field back would
    // lose the minus sign and store a number the user never typed. Until the
    // user types, the number the field stands for is tested as it is.
    const int64_t number = typed ? ReadFieldNumber(field) : untyped_number;
    if (number > high || number < low) {
      // Silently the nearer limit, and the user goes on editing.
      const int32_t limit = number > high ? high : low;
      field = FieldText(limit, width);
      digit_count = TextLength(limit);
      untyped_number = limit;
      continue;
    }
    // After Esc the edit is discarded, whichever key finally ends it.
    if (!escaped) value = static_cast<Value>(number);
    console.screen.PrintAt(row, column, FieldText(value, width));
    return {exit, escaped};
  }
}

}  // namespace

FieldResult EditLongField(Console& console, int row, int column, int32_t& value, int32_t low,
                          int32_t high, int width, int drawn_width) {
  return EditField(console, row, column, value, low, high, width, drawn_width);
}

FieldResult EditIntegerField(Console& console, int row, int column, int16_t& value, int32_t low,
                             int32_t high, int width, int drawn_width) {
  return EditField(console, row, column, value, low, high, width, drawn_width);
}

}  // namespace sgedit
