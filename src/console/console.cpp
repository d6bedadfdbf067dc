// SPDX-License-Identifier: MIT

#include "console/console.h"

namespace sgedit {

Key Console::ReadKey() {
  // Drawn before the read because ReadKey blocks; a null display just skips the drawing.
  if (display_ != nullptr) display_->Render(screen);
  return keys_.ReadKey();
}

Key Console::ReadKeyTypedAfterShown() {
  // Dropped before the screen is drawn, not after: a key sent by someone
  // who saw the question may arrive as soon as it is drawn.
  keys_.DiscardTypedKeys();
  if (display_ != nullptr) display_->Render(screen);
  return keys_.ReadKey();
}

void Console::ShowProgress() {
  if (display_ != nullptr) display_->ShowProgress(screen);
}

}  // namespace sgedit
