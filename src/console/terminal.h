// The real terminal behind the editor: shows the 80x25 cell model with curses
// and turns what the terminal sends into the editor's DOS key strings.
// This is the only part of the program that knows about curses.
#pragma once

#include <memory>

#include "console/keyboard.h"
#include "console/screen.h"

namespace sgedit {

// One curses session on stdin/stdout, from construction until Restore() or
// destruction. Only one may exist at a time.
class TerminalSession : public KeySource, public Display {
 public:
  // Enters curses: raw keys without echo, hidden cursor, the terminal's
  // alternate screen. Throws std::runtime_error with a readable text when the
  // terminal cannot be used.
  TerminalSession();
  // Gives the terminal back (see Restore).
  ~TerminalSession() override;

  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Blocks until a key is there, without busy-waiting. Throws QuitRequested on
  // Ctrl-C, on SIGINT, SIGTERM or SIGHUP, and when the terminal hangs up.
  // While the terminal is smaller than 80x25 keys are read and dropped.
  Key ReadKey() override;
  // Draws the model at the terminal's top-left corner, sending only the cells
  // that changed since the last call.
  void Render(const Screen& screen) override;
  // Render, at most about 30 times a second.
  void ShowProgress(const Screen& screen) override;

  // Leaves curses: the alternate screen is left, echo, line editing and the
  // cursor come back. Safe to call more than once; the session draws and
  // reads nothing afterwards.
  void Restore();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Routes SIGINT, SIGTERM and SIGHUP into a quit request that the next key read
// reports, and makes SIGSEGV, SIGBUS, SIGFPE, SIGILL and SIGABRT give the
// terminal back (saved terminal modes, leave the alternate screen, show the
// cursor) before the program dies of the signal. Call once, before the
// TerminalSession is created and while stdin is the terminal; later calls do
// nothing.
void InstallSignalHandlers();

}  // namespace sgedit
