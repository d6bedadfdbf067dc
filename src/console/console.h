// SPDX-License-Identifier: MIT
// The console a screen works with: the cell model, the keyboard and the
// display that shows the model.
#pragma once

#include "console/keyboard.h"
#include "console/screen.h"

namespace sgedit {

class Console {
 public:
  // The display may be null (tests read the model directly).
  Console(KeySource& keys, Display* display = nullptr) : keys_(keys), display_(display) {}

  Screen screen;

  // Shows the model, then waits for one key, as the terminal gives it: no case
  // folding.
  Key ReadKey();
  // ReadKey, forgetting the keys typed before the model was shown: the key
  // comes from someone who could see it.
  Key ReadKeyTypedAfterShown();
  // Lets long work (a scan with its progress dots) be seen while it runs.
  void ShowProgress();

 private:
  KeySource& keys_;
  Display* display_;
};

}  // namespace sgedit
