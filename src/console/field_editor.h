// SPDX-License-Identifier: MIT
// The in-place number editors every editor screen uses. The number is shown
// highlighted in a field of width columns at (row, column); the user overtypes
// it with digits and ends the edit with a navigation, save or Esc key. The
// width is at least 1 and is also the most characters the user can type.
//
// The first digit typed replaces the whole number; Backspace before any digit
// edits the number shown. A number outside [low, high] is never accepted: the
// field silently shows the nearer limit and editing goes on, also after Esc.
// Keys that mean nothing here are ignored without redrawing the field.
//
// Once Esc has been pressed the variable is not changed, whichever key finally
// ends the edit. On return the field shows the variable's number in normal
// video.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace sgedit {

// A number as a field shows it: right-aligned in width columns, cut to its
// last width characters when it is longer.
std::string FieldText(int32_t number, int width);

// The key that ended an edit: an arrow, PgUp, PgDn, Enter (or "S", "s": kSave)
// or Esc.
enum class FieldExit { kLeft, kRight, kUp, kDown, kPgUp, kPgDn, kSave, kEsc };

struct FieldResult {
  FieldExit exit;
  // Esc was pressed during the edit. Not the same as an exit by Esc: an Esc
  // on a number out of range brings it within the limits and editing goes
  // on, so another key may end the edit.
  bool escaped;
  bool operator==(const FieldResult&) const = default;
};

// A screen that shows the number right-aligned to end with the field, in up
// to drawn_width cells, may say so: a number longer than the field then has
// its head (a minus sign, leading digits) shown left of the field, and those
// cells are blanked once the field stands for another number, so that no
// sign or digit of the old one is seen beside the new one. With drawn_width
// 0 nothing left of the field is touched.
//
// Edits a 32-bit variable.
FieldResult EditLongField(Console& console, int row, int column, int32_t& value, int32_t low,
                          int32_t high, int width, int drawn_width = 0);
// The same for a 16-bit variable; the caller keeps both limits within its range.
FieldResult EditIntegerField(Console& console, int row, int column, int16_t& value, int32_t low,
                             int32_t high, int width, int drawn_width = 0);

}  // namespace sgedit
