// SPDX-License-Identifier: MIT

#include "platform/windows/console_keys.h"

#include <algorithm>
#include <array>

namespace sgedit::platform::windows {
namespace {

using Kind = ConsoleKey::Kind;

struct ControlKey {
  WORD scan_code;
  char32_t character;
};

// Whatever character the console adds (Ctrl-Enter gives a line feed,
// Ctrl-Backspace a delete, Wine's Esc none), these keys are what the key cap
// says.
constexpr std::array<ControlKey, 3> kControlKeys = {{
    {1, 0x1b},   // Esc
    {14, '\b'},  // Backspace
    {28, '\r'},  // Enter, and the keypad's Enter
}};

// Keys that reach the editor as a zero byte and their scan code. The keypad
// shares the cursor keys' codes; with Num Lock on it types digits instead,
// which is why these count only when the event carries no character.
constexpr std::array<WORD, 20> kExtendedScanCodes = {
    59, 60, 61, 62, 63, 64, 65, 66, 67, 68,  // F1-F10
    71, 72, 73,                              // Home, Up, PgUp
    75, 77,                                  // Left, Right
    79, 80, 81,                              // End, Down, PgDn
    82, 83,                                  // Ins, Del
};

// The characters after an Esc that begin an escape sequence or end a
// command string.
constexpr std::u32string_view kSequenceCharacters = U"[O]\\";

ConsoleKey Text(std::u32string text) { return {Kind::kText, Key(), std::move(text)}; }

// Alt held without Ctrl: Ctrl and right Alt together are AltGr, which types
// characters of their own.
bool AltAlone(DWORD modifiers) {
  return (modifiers & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0 &&
         (modifiers & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) == 0;
}

}  // namespace

ConsoleKey TranslateKeyEvent(const KEY_EVENT_RECORD& event) {
  const auto character = static_cast<char32_t>(event.uChar.UnicodeChar);
  if (!event.bKeyDown) {
    // A character typed as Alt and keypad digits arrives with the release
    // of Alt.
    if (event.wVirtualKeyCode == VK_MENU && character != 0) return Text({character});
    return ConsoleKey{};
  }
  for (const ControlKey& control : kControlKeys) {
    if (event.wVirtualScanCode == control.scan_code) return Text({control.character});
  }
  if (character != 0) {
    // A console that parses a terminal's input reports an Esc and the
    // character that came with it as Alt and that character. Where the
    // character can begin a sequence, the Esc is put back, so that the
    // decoder sees the sequence whole; Alt with any other character is that
    // character, as a PC types it.
    if (AltAlone(event.dwControlKeyState) &&
        kSequenceCharacters.find(character) != std::u32string_view::npos) {
      return Text({0x1b, character});
    }
    return Text({character});
  }
  const WORD scan_code = event.wVirtualScanCode;
  if (std::find(kExtendedScanCodes.begin(), kExtendedScanCodes.end(), scan_code) !=
      kExtendedScanCodes.end()) {
    return {Kind::kKey, keys::Extended(static_cast<unsigned char>(scan_code)), {}};
  }
  return ConsoleKey{};
}

}  // namespace sgedit::platform::windows
