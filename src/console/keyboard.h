// SPDX-License-Identifier: MIT
// Keys as the editor sees them: a plain key is one byte, an extended key is a
// zero byte followed by the PC scan code. The backend translates whatever the
// terminal sends into these byte strings.
#pragma once

#include <string>
#include <string_view>

namespace sgedit {

class Screen;

using Key = std::string;

namespace keys {
inline const Key kEnter = "\r";
inline const Key kEsc = "\x1b";
inline const Key kBackspace = "\b";
// PC scan codes of the extended keys the screens act on.
inline constexpr unsigned char kUpCode = 72;
inline constexpr unsigned char kDownCode = 80;
inline constexpr unsigned char kLeftCode = 75;
inline constexpr unsigned char kRightCode = 77;
inline constexpr unsigned char kPgUpCode = 73;
inline constexpr unsigned char kPgDnCode = 81;
// Scan codes of further keys a PC keyboard sends; no screen acts on them, but
// the backend hands them on so that they are not mistaken for typed text.
inline constexpr unsigned char kHomeCode = 71;
inline constexpr unsigned char kEndCode = 79;
inline constexpr unsigned char kInsertCode = 82;
inline constexpr unsigned char kDeleteCode = 83;
inline constexpr unsigned char kF1Code = 59;
inline constexpr unsigned char kF2Code = 60;
inline constexpr unsigned char kF3Code = 61;
inline constexpr unsigned char kF4Code = 62;
inline constexpr unsigned char kF5Code = 63;
inline constexpr unsigned char kF6Code = 64;
inline constexpr unsigned char kF7Code = 65;
inline constexpr unsigned char kF8Code = 66;
inline constexpr unsigned char kF9Code = 67;
inline constexpr unsigned char kF10Code = 68;

inline Key Extended(unsigned char scan_code) { return Key{'\0', static_cast<char>(scan_code)}; }
inline const Key kUp = Extended(kUpCode);
inline const Key kDown = Extended(kDownCode);
inline const Key kLeft = Extended(kLeftCode);
inline const Key kRight = Extended(kRightCode);
inline const Key kPgUp = Extended(kPgUpCode);
inline const Key kPgDn = Extended(kPgDnCode);

inline bool IsExtended(const Key& key) { return key.size() == 2 && key[0] == '\0'; }
inline unsigned char ScanCode(const Key& key) { return static_cast<unsigned char>(key[1]); }
}  // namespace keys

// Thrown out of a key read or a progress report when the user or the system
// asks the program to end (Ctrl-C, SIGINT, SIGTERM, SIGHUP). Neither happens
// inside a commit, so a commit's writes always finish first.
struct QuitRequested {};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // Blocks until a key is there. Keys come in the order they were typed,
  // also those typed while long work ran.
  virtual Key ReadKey() = 0;
  // Forgets every key typed so far and not yet read: what is read next was
  // typed after this call.
  virtual void DiscardTypedKeys() = 0;
};

// Where the screen model becomes visible. Render is called before every wait
// for a key; ShowProgress during long work, and may drop calls to keep the
// terminal from being flooded; it throws QuitRequested when an end of the
// program was asked for meanwhile.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Render(const Screen& screen) = 0;
  virtual void ShowProgress(const Screen& screen) = 0;
};

}  // namespace sgedit
