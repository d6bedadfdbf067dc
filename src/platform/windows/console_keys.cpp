// SPDX-License-Identifier: MIT

#include "platform/windows/console_keys.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/cp437.h"

namespace sgedit::platform::windows {
namespace {

using Kind = ConsoleKey::Kind;

struct ControlKey {
  WORD scan_code;
  char byte;
};

// Whatever character the console adds (Ctrl-Enter gives a line feed,
// Ctrl-Backspace a delete), these keys are what the key cap says.
constexpr std::array<ControlKey, 3> kControlKeys = {{
    {1, '\x1b'},  // Esc
    {14, '\b'},   // Backspace
    {28, '\r'},   // Enter, and the keypad's Enter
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

ConsoleKey Plain(char byte) { return {Kind::kKey, Key(1, byte)}; }

std::optional<ConsoleKey> FromCharacter(wchar_t character) {
  switch (character) {
    case 0:
      return std::nullopt;
    case 3:  // Ctrl-C, when the console hands it over as a character
      return ConsoleKey{Kind::kQuit, Key()};
    case '\n':  // Ctrl-J
      return Plain('\r');
    case 127:
      return Plain('\b');
    default:
      break;
  }
  if (character < 0x80) return Plain(static_cast<char>(character));
  // Beyond ASCII only code page 437's upper half is typed: the glyph of a
  // control byte (a note is 13) must not act as that control key. Halves of
  // a surrogate pair have no glyph either.
  const std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(character));
  if (!byte.has_value() || *byte < 0x80) return ConsoleKey{};
  return Plain(static_cast<char>(*byte));
}

}  // namespace

ConsoleKey TranslateKeyEvent(const KEY_EVENT_RECORD& event) {
  const wchar_t character = event.uChar.UnicodeChar;
  if (!event.bKeyDown) {
    // A character typed as Alt and keypad digits arrives with the release
    // of Alt.
    if (event.wVirtualKeyCode == VK_MENU && character != 0) {
      return FromCharacter(character).value_or(ConsoleKey{});
    }
    return ConsoleKey{};
  }
  for (const ControlKey& control : kControlKeys) {
    if (event.wVirtualScanCode == control.scan_code) return Plain(control.byte);
  }
  if (std::optional<ConsoleKey> typed = FromCharacter(character)) return *typed;
  const WORD scan_code = event.wVirtualScanCode;
  if (std::find(kExtendedScanCodes.begin(), kExtendedScanCodes.end(), scan_code) !=
      kExtendedScanCodes.end()) {
    return {Kind::kKey, keys::Extended(static_cast<unsigned char>(scan_code))};
  }
  return ConsoleKey{};
}

}  // namespace sgedit::platform::windows
