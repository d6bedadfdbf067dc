// SPDX-License-Identifier: MIT
// The real console behind the editor: shows the 80x25 cell model and turns
// what the user types into the editor's DOS key strings. One implementation
// per platform (ncursesw on POSIX, the Win32 console on Windows).
#pragma once

#include <memory>

#include "console/keyboard.h"
#include "console/screen.h"

namespace sgedit::platform {

// Ctrl-L, which full-screen programs of terminals take as "draw everything
// again": the backends answer it themselves, so no screen ever reads it.
inline const Key kRepaintKey = "\x0c";

class ConsoleBackend : public KeySource, public Display {
 public:
  // Blocks until a key is there, without busy-waiting. Throws QuitRequested
  // when the user or the system asks the program to end (Ctrl-C, SIGINT,
  // SIGTERM, SIGHUP, the console closing). Keys are dropped while the console
  // is smaller than 80x25. kRepaintKey is never returned: it clears the
  // console and draws the whole of the last model again.
  Key ReadKey() override = 0;
  // Also drops what was typed but not yet read from the console.
  void DiscardTypedKeys() override = 0;
  // Draws the model, sending only what changed since the last call.
  void Render(const Screen& screen) override = 0;
  // Render during long work, at most about 30 times a second. Throws
  // QuitRequested when an end of the program was asked for since the last
  // key; a resize since the last call redraws the whole model.
  void ShowProgress(const Screen& screen) override = 0;
  // Gives the console back as the user had it. Safe to call more than once;
  // nothing is drawn or read afterwards.
  virtual void Restore() = 0;
};

// Whether standard input and output are an interactive console.
bool HasInteractiveConsole();

// Takes over the console: the signal and crash handling that gives the
// console back, raw keys without echo, hidden cursor, a screen of its own.
// Throws std::runtime_error with a readable text when it cannot be used.
// Only one may exist at a time.
std::unique_ptr<ConsoleBackend> OpenConsoleBackend();

}  // namespace sgedit::platform
