// SPDX-License-Identifier: MIT
// The progress text of long work on row 24: a text that grows by one dot at
// each progress point, shown while the work goes on.
#pragma once

#include <string>

#include "console/console.h"

namespace sgedit {

class ProgressLine {
 public:
  ProgressLine(Console& console, std::string text) : console_(console), text_(std::move(text)) {}

  // Blanks the row, as a search does when it begins.
  void Clear();
  // Appends a dot and shows the whole text again.
  void AddDot();

 private:
  static constexpr int kRow = kThirdMessageRow;
  Console& console_;
  std::string text_;
};

}  // namespace sgedit
