// SPDX-License-Identifier: MIT

#include "platform/key_decoder.h"

#include <cstdint>
#include <optional>

#include "console/cp437.h"

namespace sgedit::platform {
namespace {

using enum KeyAction;
using Kind = DecodedInput::Kind;
using namespace keys;

constexpr char32_t kEscape = 0x1b;

struct SequenceKey {
  std::string_view sequence;
  KeyAction action;
  unsigned char value;
};

// The escape sequences of the keys the editor knows, from every terminal it
// is used in. Escape sequences not listed here are recognised by their form
// and dropped.
constexpr SequenceKey kEscapeSequences[] = {
    // Cursor keys send "\033[x" in normal and "\033Ox" in application
    // cursor mode, on every terminal.
    {"\033[A", kExtended, kUpCode},
    {"\033OA", kExtended, kUpCode},
    {"\033[B", kExtended, kDownCode},
    {"\033OB", kExtended, kDownCode},
    {"\033[C", kExtended, kRightCode},
    {"\033OC", kExtended, kRightCode},
    {"\033[D", kExtended, kLeftCode},
    {"\033OD", kExtended, kLeftCode},
    {"\033[5~", kExtended, kPgUpCode},
    {"\033[6~", kExtended, kPgDnCode},
    // Home and End: "\033[H" and "\033OH" from the xterm family, "\033[1~"
    // from the Linux console, screen and tmux (vt220 descriptions call it
    // Find, and "\033[4~" Select), "\033[7~" from rxvt.
    {"\033[H", kExtended, kHomeCode},
    {"\033OH", kExtended, kHomeCode},
    {"\033[1~", kExtended, kHomeCode},
    {"\033[7~", kExtended, kHomeCode},
    {"\033[F", kExtended, kEndCode},
    {"\033OF", kExtended, kEndCode},
    {"\033[4~", kExtended, kEndCode},
    {"\033[8~", kExtended, kEndCode},
    {"\033[2~", kExtended, kInsertCode},
    {"\033[3~", kExtended, kDeleteCode},
    // F1-F4: "\033OP".."\033OS" from the xterm family, screen, tmux and
    // vt100 (its PF1-PF4), "\033[11~".."\033[14~" from rxvt and older
    // xterms, "\033[[A".."\033[[E" (up to F5) from the Linux console.
    {"\033OP", kExtended, kF1Code},
    {"\033[11~", kExtended, kF1Code},
    {"\033[[A", kExtended, kF1Code},
    {"\033OQ", kExtended, kF2Code},
    {"\033[12~", kExtended, kF2Code},
    {"\033[[B", kExtended, kF2Code},
    {"\033OR", kExtended, kF3Code},
    {"\033[13~", kExtended, kF3Code},
    {"\033[[C", kExtended, kF3Code},
    {"\033OS", kExtended, kF4Code},
    {"\033[14~", kExtended, kF4Code},
    {"\033[[D", kExtended, kF4Code},
    {"\033[15~", kExtended, kF5Code},
    {"\033[[E", kExtended, kF5Code},
    // F6-F10 skip "\033[16~".
    {"\033[17~", kExtended, kF6Code},
    {"\033[18~", kExtended, kF7Code},
    {"\033[19~", kExtended, kF8Code},
    {"\033[20~", kExtended, kF9Code},
    {"\033[21~", kExtended, kF10Code},
    // The keypad's Enter in application keypad mode.
    {"\033OM", kPlain, '\r'},
};

struct CharacterKey {
  char32_t character;
  KeyAction action;
  unsigned char value;
};

// Characters below 128 that are not listed are plain keys of their own byte;
// Enter (13) and Ctrl-H (8, the Backspace key of vt100-like terminals) already
// are the DOS keys.
constexpr CharacterKey kCharacters[] = {
    // Ctrl-J, which some terminals send for Enter (tmux for the keypad's
    // Enter in normal keypad mode).
    {'\n', kPlain, '\r'},
    // What most terminals send for the Backspace key.
    {127, kPlain, '\b'},
    // Raw mode hands Ctrl-C over as a byte instead of raising SIGINT.
    {3, kQuit, 0},
    // Ctrl-@ would read as the first half of an extended key.
    {0, kIgnore, 0},
};

bool StartsWith(std::u32string_view input, std::string_view sequence) {
  if (input.size() < sequence.size()) return false;
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (input[i] != static_cast<unsigned char>(sequence[i])) return false;
  }
  return true;
}

// Whether input is a proper beginning of the sequence.
bool Begins(std::u32string_view input, std::string_view sequence) {
  return input.size() < sequence.size() && StartsWith(input, sequence.substr(0, input.size()));
}

DecodedInput Result(KeyAction action, unsigned char value, size_t length) {
  switch (action) {
    case kPlain:
      return {Kind::kKey, length, Key(1, static_cast<char>(value))};
    case kExtended:
      return {Kind::kKey, length, Extended(value)};
    case kQuit:
      return {Kind::kQuit, length, {}};
    case kIgnore:
      break;
  }
  return {Kind::kIgnore, length, {}};
}

// An escape sequence recognised by its form alone: "\033O" and one
// character; "\033[[" and one character (the Linux console's function keys);
// "\033[M" and the three characters of a mouse report (button, column, row);
// "\033[", parameter and intermediate bytes and one final byte; "\033]", an
// operating system command, up to BEL or the string terminator "\033\\" (or
// its one-character form); that terminator on its own.
struct SequenceExtent {
  enum class Form : unsigned char {
    kComplete,    // the first `length` characters
    kUnfinished,  // its end has not arrived (yet)
    kBroken,      // cut short by the character at `length`
    kNone,        // Esc and then another key
  } form;
  size_t length = 0;
};

constexpr char32_t kBell = 0x07;
constexpr char32_t kStringTerminator = 0x9c;
constexpr size_t kMouseReportLength = 6;

// What follows "\033]": any text, ended by a terminator. An Esc that starts
// no terminator begins something else, which cuts the command short.
SequenceExtent MeasureCommandString(std::u32string_view input) {
  using Form = SequenceExtent::Form;
  for (size_t i = 2; i < input.size(); ++i) {
    const char32_t c = input[i];
    if (c == kBell || c == kStringTerminator) return {Form::kComplete, i + 1};
    if (c != kEscape) continue;
    if (i + 1 == input.size()) break;
    if (input[i + 1] == '\\') return {Form::kComplete, i + 2};
    return {Form::kBroken, i};
  }
  return {Form::kUnfinished};
}

SequenceExtent MeasureEscapeSequence(std::u32string_view input) {
  using Form = SequenceExtent::Form;
  if (input.size() < 2) return {Form::kUnfinished};
  if (input[1] == 'O')
    return input.size() >= 3 ? SequenceExtent{Form::kComplete, 3}
                             : SequenceExtent{Form::kUnfinished};
  if (input[1] == ']') return MeasureCommandString(input);
  if (input[1] == '\\') return {Form::kComplete, 2};
  if (input[1] != '[') return {Form::kNone, 1};
  if (input.size() >= 3 && input[2] == '[') {
    return input.size() >= 4 ? SequenceExtent{Form::kComplete, 4}
                             : SequenceExtent{Form::kUnfinished};
  }
  if (input.size() >= 3 && input[2] == 'M') {
    // The report's characters are any at all, a final byte's too.
    return input.size() >= kMouseReportLength ? SequenceExtent{Form::kComplete, kMouseReportLength}
                                              : SequenceExtent{Form::kUnfinished};
  }
  for (size_t i = 2; i < input.size(); ++i) {
    const char32_t c = input[i];
    if (c >= 0x40 && c <= 0x7e) return {Form::kComplete, i + 1};
    // Not a parameter or intermediate byte: not part of a sequence after
    // all, so what came before it is dropped and it is read on its own.
    if (c < 0x20 || c > 0x3f) return {Form::kBroken, i};
  }
  return {Form::kUnfinished};
}

}  // namespace

KeyDecoder::KeyDecoder(std::vector<KeyBinding> extra) {
  for (KeyBinding& binding : extra) {
    if (binding.sequence.size() < 2 || binding.sequence[0] != '\033') continue;
    bool known = false;
    for (const SequenceKey& entry : kEscapeSequences) known |= entry.sequence == binding.sequence;
    if (!known) extra_.push_back(std::move(binding));
  }
}

DecodedInput KeyDecoder::Decode(std::u32string_view input, bool more_may_follow) const {
  const char32_t first = input.front();
  if (first == kEscape) return DecodeEscape(input, more_may_follow);
  for (const CharacterKey& entry : kCharacters) {
    if (entry.character == first) return Result(entry.action, entry.value, 1);
  }
  if (first < 0x80) return Result(kPlain, static_cast<unsigned char>(first), 1);
  // A typed character beyond ASCII counts only when it is one of code page
  // 437's upper half: a glyph of a control byte (a note is 13) must not act
  // as that control key.
  const std::optional<uint8_t> byte = UnicodeToCp437(first);
  if (!byte.has_value() || *byte < 0x80) return Result(kIgnore, 0, 1);
  return Result(kPlain, *byte, 1);
}

DecodedInput KeyDecoder::DecodeEscape(std::u32string_view input, bool more_may_follow) const {
  for (const SequenceKey& entry : kEscapeSequences) {
    if (StartsWith(input, entry.sequence)) {
      return Result(entry.action, entry.value, entry.sequence.size());
    }
  }
  for (const KeyBinding& binding : extra_) {
    if (StartsWith(input, binding.sequence)) {
      return Result(binding.action, binding.value, binding.sequence.size());
    }
  }
  if (more_may_follow) {
    for (const KeyBinding& binding : extra_) {
      if (Begins(input, binding.sequence)) return {Kind::kNeedMore, 0, {}};
    }
  }
  using Form = SequenceExtent::Form;
  const SequenceExtent extent = MeasureEscapeSequence(input);
  switch (extent.form) {
    case Form::kComplete:
    case Form::kBroken:
      return Result(kIgnore, 0, extent.length);
    case Form::kUnfinished:
      if (more_may_follow) return {Kind::kNeedMore, 0, {}};
      // The rest never came: a lone Esc is the key, anything longer is
      // dropped.
      if (input.size() == 1) return Result(kPlain, 0x1b, 1);
      return Result(kIgnore, 0, input.size());
    case Form::kNone:
      break;
  }
  return Result(kPlain, 0x1b, 1);
}

}  // namespace sgedit::platform
