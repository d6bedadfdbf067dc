// SPDX-License-Identifier: MIT

#include "console/progress_line.h"

namespace sgedit {

void ProgressLine::Clear() { console_.screen.PrintAt(kRow, 1, std::string(79, ' ')); }

void ProgressLine::AddDot() {
  text_ += '.';
  // The text only grows, so printing it over the last one leaves no remnants.
  console_.screen.PrintAt(kRow, 1, text_);
  console_.ShowProgress();
}

}  // namespace sgedit
