// SPDX-License-Identifier: MIT
// What one key event of the Windows console means to the editor. The console
// reports the PC scan code of every key, so the cursor and function keys are
// taken from it directly; typed characters are handed on as text, which the
// key decoder maps to code page 437 and in which it finds what a terminal
// sent through a console that parses it (Wine's).
#pragma once

#include <windows.h>

#include <string>

#include "console/keyboard.h"

namespace sgedit::platform::windows {

struct ConsoleKey {
  enum class Kind {
    kNone,  // a key the editor has no use for, or a release
    kKey,   // key holds the DOS key string of a key known by its scan code
    kText,  // text holds the characters typed, for the key decoder
  };
  Kind kind = Kind::kNone;
  Key key;
  std::u32string text;
};

// One event's meaning; a held key's repeat count is the caller's to honour.
ConsoleKey TranslateKeyEvent(const KEY_EVENT_RECORD& event);

}  // namespace sgedit::platform::windows
