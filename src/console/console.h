// The console a screen works with: the cell model, the keyboard, the display
// that shows the model, and the shared EscapeFlag.
#pragma once

#include <cstdint>

#include "console/keyboard.h"
#include "console/screen.h"

namespace sgedit {

class Console {
 public:
  // The display may be null (tests read the model directly).
  Console(KeySource& keys, Display* display = nullptr) : keys_(keys), display_(display) {}

  Screen screen;
  // 1 when the user left the current screen with Esc; see the prompts and the
  // field editors for who clears it.
  int16_t EscapeFlag = 0;

  // Shows the model, then waits for one key, as the terminal gives it: no case
  // folding, EscapeFlag untouched.
  Key ReadKey();
  // Lets long work (a scan with its progress dots) be seen while it runs.
  void ShowProgress();

 private:
  KeySource& keys_;
  Display* display_;
};

}  // namespace sgedit
