// SPDX-License-Identifier: MIT
// What one key event of the Windows console means to the editor. The console
// reports the PC scan code of every key, so the cursor and function keys are
// taken from it directly; typed characters come as UTF-16 and are mapped to
// code page 437.
#pragma once

#include <windows.h>

#include "console/keyboard.h"

namespace sgedit::platform::windows {

struct ConsoleKey {
  enum class Kind {
    kNone,  // a key the editor has no use for, or a release
    kKey,   // key holds the DOS key string
    kQuit,  // Ctrl-C
  };
  Kind kind = Kind::kNone;
  Key key;
};

// One event's meaning; a held key's repeat count is the caller's to honour.
ConsoleKey TranslateKeyEvent(const KEY_EVENT_RECORD& event);

}  // namespace sgedit::platform::windows
