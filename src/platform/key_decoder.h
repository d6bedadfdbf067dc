// SPDX-License-Identifier: MIT
// What a terminal sends for a key, turned into the editor's DOS key strings.
// The input is the characters the terminal sent, as the locale decodes them
// (or, on Windows, as a console that parses the terminal itself left them);
// the escape sequences of the xterm family, the Linux console, screen, tmux,
// rxvt and vt100 are known in both cursor modes, and a terminal description
// may add its own. Mouse reports and operating system commands (a window
// title) are swallowed whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

namespace sgedit::platform {

enum class KeyAction : unsigned char {
  kPlain,     // the one byte `value`
  kExtended,  // a zero byte and the scan code `value`
  kQuit,      // the user asks the program to end
  kIgnore,    // something the editor has no use for
};

// A sequence that stands for one key.
struct KeyBinding {
  std::string sequence;
  KeyAction action;
  unsigned char value;
};

struct DecodedInput {
  enum class Kind : unsigned char {
    kKey,       // `key`, from the first `length` characters
    kQuit,      // the first `length` characters ask the program to end
    kIgnore,    // the first `length` characters mean nothing to the editor
    kNeedMore,  // the start of a sequence: wait a moment for the rest
  };
  Kind kind;
  size_t length = 0;
  Key key;
};

class KeyDecoder {
 public:
  // extra: the sequences a terminal description names; those that are no
  // escape sequence, or that the built-in table already knows, are left out.
  explicit KeyDecoder(std::vector<KeyBinding> extra = {});

  // The first key of input, which must not be empty. While more_may_follow,
  // the start of an escape sequence gives kNeedMore; once the rest has had
  // time to arrive, the caller decodes again without it: a lone Esc is then
  // the Esc key, and an unfinished sequence is dropped.
  DecodedInput Decode(std::u32string_view input, bool more_may_follow) const;

 private:
  DecodedInput DecodeEscape(std::u32string_view input, bool more_may_follow) const;

  std::vector<KeyBinding> extra_;
};

}  // namespace sgedit::platform
