// SPDX-License-Identifier: MIT

#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/key_decoder.h"

namespace sgedit::platform::windows {
namespace {

using Kind = ConsoleKey::Kind;

// Builds the record of one key going down or up. The values are passed separately because the
// cases set them against each other: keypad 8 has scan code 72 either way, but gives Up without a
// character and "8" with one.
KEY_EVENT_RECORD Event(bool down, WORD virtual_key, WORD scan_code, wchar_t character,
                       DWORD modifiers = 0) {
  // Zeroed first, so that no field or unused byte of the character union is left undefined.
  KEY_EVENT_RECORD event = {};
  event.bKeyDown = down ? TRUE : FALSE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtual_key;
  event.wVirtualScanCode = scan_code;
  event.uChar.UnicodeChar = character;
  event.dwControlKeyState = modifiers;
  return event;
}

std::string Bytes(const Key& key) {
  std::string text;
  for (unsigned char byte : key) text += "<" + std::to_string(byte) + ">";
  return text;
}

// The key, or what the key decoder makes of the text typed.
std::string Shown(const ConsoleKey& key) {
  switch (key.kind) {
    case Kind::kNone:
      return "none";
    case Kind::kKey:
      return Bytes(key.key);
    case Kind::kText:
      break;
  }
  std::string shown;
  std::u32string text = key.text;
  while (!text.empty()) {
    const DecodedInput decoded = KeyDecoder().Decode(text, false);
    if (decoded.kind == DecodedInput::Kind::kKey) shown += Bytes(decoded.key);
    if (decoded.kind == DecodedInput::Kind::kQuit) shown += "quit";
    text.erase(0, decoded.length);
  }
  return shown.empty() ? "none" : shown;
}

struct Case {
  const char* what;
  // Kept as a whole record, which is what TranslateKeyEvent takes.
  KEY_EVENT_RECORD event;
  std::string expected;
};

TEST(ConsoleKeysTest, EventsBecomeTheEditorsKeys) {
  const Case cases[] = {
      {"Up", Event(true, VK_UP, 72, 0, ENHANCED_KEY), "<0><72>"},
      {"Down", Event(true, VK_DOWN, 80, 0, ENHANCED_KEY), "<0><80>"},
      {"Left", Event(true, VK_LEFT, 75, 0, ENHANCED_KEY), "<0><75>"},
      {"Right", Event(true, VK_RIGHT, 77, 0, ENHANCED_KEY), "<0><77>"},
      {"PgUp", Event(true, VK_PRIOR, 73, 0, ENHANCED_KEY), "<0><73>"},
      {"PgDn", Event(true, VK_NEXT, 81, 0, ENHANCED_KEY), "<0><81>"},
      {"Home", Event(true, VK_HOME, 71, 0, ENHANCED_KEY), "<0><71>"},
      {"End", Event(true, VK_END, 79, 0, ENHANCED_KEY), "<0><79>"},
      {"Del", Event(true, VK_DELETE, 83, 0, ENHANCED_KEY), "<0><83>"},
      {"F1", Event(true, VK_F1, 59, 0), "<0><59>"},
      {"F10", Event(true, VK_F10, 68, 0), "<0><68>"},
      {"keypad 8 without Num Lock", Event(true, VK_UP, 72, 0), "<0><72>"},
      {"keypad 8 with Num Lock", Event(true, VK_NUMPAD8, 72, L'8', NUMLOCK_ON), "<56>"},
      {"shifted Up", Event(true, VK_UP, 72, 0, SHIFT_PRESSED | ENHANCED_KEY), "<0><72>"},
      {"Enter", Event(true, VK_RETURN, 28, L'\r'), "<13>"},
      {"keypad Enter", Event(true, VK_RETURN, 28, L'\r', ENHANCED_KEY), "<13>"},
      {"Ctrl-Enter", Event(true, VK_RETURN, 28, L'\n', LEFT_CTRL_PRESSED), "<13>"},
      {"Ctrl-J", Event(true, 'J', 36, L'\n', LEFT_CTRL_PRESSED), "<13>"},
      {"Esc", Event(true, VK_ESCAPE, 1, L'\x1b'), "<27>"},
      {"Wine's Esc", Event(true, VK_ESCAPE, 1, 0), "<27>"},
      {"Backspace", Event(true, VK_BACK, 14, L'\b'), "<8>"},
      {"Ctrl-Backspace", Event(true, VK_BACK, 14, 127, LEFT_CTRL_PRESSED), "<8>"},
      {"a", Event(true, 'A', 30, L'a'), "<97>"},
      {"Y", Event(true, 'Y', 21, L'Y', SHIFT_PRESSED), "<89>"},
      {"digit", Event(true, '7', 8, L'7'), "<55>"},
      {"Tab", Event(true, VK_TAB, 15, L'\t'), "<9>"},
      {"AltGr @ on a German layout",
       Event(true, 'Q', 16, L'@', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), "<64>"},
      {"e acute", Event(true, 'E', 18, L'\u00E9'), "<130>"},
      {"pound sign", Event(true, VK_OEM_3, 40, L'\u00A3'), "<156>"},
      {"a glyph of a control byte", Event(true, 0, 0, L'\u266A'), "none"},
      {"not in code page 437", Event(true, 'E', 18, L'\u0119'), "none"},
      {"half of a surrogate pair", Event(true, 0, 0, static_cast<wchar_t>(0xD83D)), "none"},
      {"Ctrl-C", Event(true, 'C', 46, 3, LEFT_CTRL_PRESSED), "quit"},
      {"Shift alone", Event(true, VK_SHIFT, 42, 0), "none"},
      {"F11", Event(true, VK_F11, 87, 0), "none"},
      {"no scan code (Wine's Home from tmux)", Event(true, 0, 0, 0), "none"},
      {"release", Event(false, VK_UP, 72, 0, ENHANCED_KEY), "none"},
      {"release of a letter", Event(false, 'A', 30, L'a'), "none"},
      {"Alt and keypad digits", Event(false, VK_MENU, 56, L'\u00C7'), "<128>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(TranslateKeyEvent(c.event)), c.expected) << c.what;
  }
}

TEST(ConsoleKeysTest, AnEscThatCameWithTheStartOfASequenceIsPutBack) {
  struct TextCase {
    const char* what;
    KEY_EVENT_RECORD event;
    std::u32string text;
  };
  const TextCase cases[] = {
      {"Esc [ as Alt+[", Event(true, VK_OEM_4, 26, L'[', LEFT_ALT_PRESSED), U"\033["},
      {"Esc O as Alt+O", Event(true, 'O', 24, L'O', LEFT_ALT_PRESSED | SHIFT_PRESSED), U"\033O"},
      {"Esc ] as Alt+]", Event(true, VK_OEM_6, 27, L']', LEFT_ALT_PRESSED), U"\033]"},
      {"Esc \\ as Alt+\\", Event(true, VK_OEM_5, 43, L'\\', RIGHT_ALT_PRESSED), U"\033\\"},
      {"Alt+x", Event(true, 'X', 45, L'x', LEFT_ALT_PRESSED), U"x"},
      {"AltGr [ on a German layout",
       Event(true, '8', 9, L'[', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED), U"["},
      {"[ alone", Event(true, VK_OEM_4, 26, L'['), U"["},
  };
  for (const TextCase& c : cases) {
    const ConsoleKey key = TranslateKeyEvent(c.event);
    EXPECT_EQ(key.kind, Kind::kText) << c.what;
    EXPECT_EQ(key.text, c.text) << c.what;
  }
}

}  // namespace
}  // namespace sgedit::platform::windows
