// SPDX-License-Identifier: MIT

#include "console/console.h"

namespace sgedit {

Key Console::ReadKey() {
  if (display_ != nullptr) display_->Render(screen);
  return keys_.ReadKey();
}

Key Console::ReadKeyTypedAfterShown() {
  if (display_ != nullptr) display_->Render(screen);
  keys_.DiscardTypedKeys();
  return keys_.ReadKey();
}

void Console::ShowProgress() {
  if (display_ != nullptr) display_->ShowProgress(screen);
}

}  // namespace sgedit
