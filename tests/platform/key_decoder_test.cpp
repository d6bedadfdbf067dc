// SPDX-License-Identifier: MIT

#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sgedit::platform {
namespace {

using namespace keys;

// What a decoder makes of the whole input, arriving all at once, with no more
// to come: each key, "<quit>" for a quit, nothing for what is ignored.
std::vector<Key> DecodeAll(const KeyDecoder& decoder, std::u32string input) {
  std::vector<Key> keys;
  while (!input.empty()) {
    const DecodedInput decoded = decoder.Decode(input, false);
    EXPECT_GT(decoded.length, 0u);
    if (decoded.length == 0) break;
    if (decoded.kind == DecodedInput::Kind::kKey) keys.push_back(decoded.key);
    if (decoded.kind == DecodedInput::Kind::kQuit) keys.push_back("<quit>");
    input.erase(0, decoded.length);
  }
  return keys;
}

std::u32string Characters(std::string_view bytes) { return {bytes.begin(), bytes.end()}; }

struct SequenceCase {
  const char* terminal;
  const char* sequence;
  Key key;
};

// What each terminal sends for the keys the editor knows, in normal and in
// application cursor (and keypad) mode.
const SequenceCase kSequences[] = {
    {"xterm", "\033[A", kUp},
    {"xterm", "\033[B", kDown},
    {"xterm", "\033[C", kRight},
    {"xterm", "\033[D", kLeft},
    {"xterm application", "\033OA", kUp},
    {"xterm application", "\033OB", kDown},
    {"xterm application", "\033OC", kRight},
    {"xterm application", "\033OD", kLeft},
    {"xterm", "\033[5~", kPgUp},
    {"xterm", "\033[6~", kPgDn},
    {"xterm", "\033[H", Extended(kHomeCode)},
    {"xterm", "\033[F", Extended(kEndCode)},
    {"xterm application", "\033OH", Extended(kHomeCode)},
    {"xterm application", "\033OF", Extended(kEndCode)},
    {"xterm", "\033[2~", Extended(kInsertCode)},
    {"xterm", "\033[3~", Extended(kDeleteCode)},
    {"xterm", "\033OP", Extended(kF1Code)},
    {"xterm", "\033OS", Extended(kF4Code)},
    {"xterm", "\033[15~", Extended(kF5Code)},
    {"xterm", "\033[17~", Extended(kF6Code)},
    {"xterm", "\033[21~", Extended(kF10Code)},
    {"xterm", "\177", kBackspace},
    {"xterm", "\r", kEnter},
    {"xterm application keypad", "\033OM", kEnter},
    {"linux", "\033[A", kUp},
    {"linux application", "\033OD", kLeft},
    {"linux", "\033[1~", Extended(kHomeCode)},
    {"linux", "\033[4~", Extended(kEndCode)},
    {"linux", "\033[5~", kPgUp},
    {"linux", "\033[6~", kPgDn},
    {"linux", "\033[[A", Extended(kF1Code)},
    {"linux", "\033[[C", Extended(kF3Code)},
    {"linux", "\033[[E", Extended(kF5Code)},
    {"linux", "\033[20~", Extended(kF9Code)},
    {"linux", "\177", kBackspace},
    {"screen/tmux", "\033[B", kDown},
    {"screen/tmux application", "\033OC", kRight},
    {"screen/tmux", "\033[1~", Extended(kHomeCode)},
    {"screen/tmux", "\033[4~", Extended(kEndCode)},
    {"screen/tmux", "\033[5~", kPgUp},
    {"screen/tmux", "\033[6~", kPgDn},
    {"screen/tmux", "\033OQ", Extended(kF2Code)},
    {"screen/tmux", "\033[18~", Extended(kF7Code)},
    {"screen/tmux", "\033[19~", Extended(kF8Code)},
    {"tmux keypad Enter", "\n", kEnter},
    {"vt100", "\033[A", kUp},
    {"vt100", "\033[D", kLeft},
    {"vt100 application", "\033OB", kDown},
    {"vt100 application", "\033OC", kRight},
    {"vt100 PF2", "\033OQ", Extended(kF2Code)},
    {"vt100 PF3", "\033OR", Extended(kF3Code)},
    {"vt100", "\b", kBackspace},
    {"vt100 application keypad", "\033OM", kEnter},
    {"rxvt", "\033[7~", Extended(kHomeCode)},
    {"rxvt", "\033[8~", Extended(kEndCode)},
    {"rxvt", "\033[11~", Extended(kF1Code)},
    {"rxvt", "\033[14~", Extended(kF4Code)},
};

TEST(KeyDecoderTest, EveryTerminalsSequencesAreTheirKeys) {
  const KeyDecoder decoder;
  for (const SequenceCase& c : kSequences) {
    const std::u32string input = Characters(c.sequence);
    SCOPED_TRACE(std::string(c.terminal) + " sends " + ::testing::PrintToString(c.sequence));
    // Arriving a character at a time, every beginning waits for the rest.
    for (size_t length = 1; length < input.size(); ++length) {
      EXPECT_EQ(decoder.Decode(input.substr(0, length), true).kind, DecodedInput::Kind::kNeedMore)
          << "after " << length << " characters";
    }
    const DecodedInput whole = decoder.Decode(input + U"x", true);
    EXPECT_EQ(whole.kind, DecodedInput::Kind::kKey);
    EXPECT_EQ(whole.key, c.key);
    EXPECT_EQ(whole.length, input.size());
  }
}

struct InputCase {
  const char* what;
  std::u32string input;
  std::vector<Key> keys;
};

TEST(KeyDecoderTest, WhatIsNoKnownSequence) {
  const InputCase cases[] = {
      {"plain keys", U"aZ5 \t", {"a", "Z", "5", " ", "\t"}},
      {"Ctrl-C quits", U"a\003b", {"a", "<quit>", "b"}},
      {"Ctrl-@ would start an extended key", Characters(std::string_view("\0a", 2)), {"a"}},
      {"a lone Esc", U"\033", {kEsc}},
      {"Esc and then a key (Alt-x)", U"\033x", {kEsc, "x"}},
      {"two Escs", U"\033\033", {kEsc, kEsc}},
      {"unknown CSI: Shift-Up, F11, F12, Shift-Tab", U"\033[1;2A\033[23~\033[24~\033[Za", {"a"}},
      {"unknown SS3: keypad digit in application mode", U"\033Oq\033Oxa", {"a"}},
      {"unknown Linux console key", U"\033[[Fa", {"a"}},
      {"a sequence cut short by Enter", U"\033[12\r", {kEnter}},
      {"an unfinished sequence whose rest never came", U"\033[1;", {}},
      {"\"\\033O\" whose rest never came", U"\033O", {}},
      {"an X10 mouse report", U"a\033[M !!b", {"a", "b"}},
      {"a mouse report whose bytes look like keys", U"\033[M#\033~a", {"a"}},
      {"an SGR mouse report", U"\033[<0;10;5Ma", {"a"}},
      {"a window title ended by BEL", U"ab\033]0;title\acd", {"a", "b", "c", "d"}},
      {"a window title ended by ESC \\", U"\033]2;t\033\\a", {"a"}},
      {"a command ended by the one-character terminator", U"\033]0;t\u009ca", {"a"}},
      {"a command cut short by a key", U"\033]0;ti\033[Aa", {kUp, "a"}},
      {"a command whose end never came", U"\033]0;title", {}},
      {"a string terminator on its own", U"\033\\a", {"a"}},
      {"code page 437's upper half typed", U"\u00e9\u00df\u2592", {"\x82", "\xe1", "\xb1"}},
      {"glyphs of control bytes are no control keys", U"\u266a\u263a\u2302", {}},
      {"no code page 437 glyph", U"\u20ac", {}},
  };
  const KeyDecoder decoder;
  for (const InputCase& c : cases) {
    EXPECT_EQ(DecodeAll(decoder, c.input), c.keys) << c.what;
  }
}

TEST(KeyDecoderTest, MouseReportsAndCommandsWaitForTheirEnd) {
  const KeyDecoder decoder;
  for (const std::u32string_view start :
       {U"\033[M", U"\033[M ", U"\033[M !", U"\033]", U"\033]0;title", U"\033]0;t\033"}) {
    EXPECT_EQ(decoder.Decode(start, true).kind, DecodedInput::Kind::kNeedMore)
        << ::testing::PrintToString(std::u32string(start));
  }
}

TEST(KeyDecoderTest, ATerminalDescriptionAddsSequencesButChangesNoKnownOne) {
  const KeyDecoder decoder({
      {"\033[192z", KeyAction::kExtended, kPgUpCode},  // a key only this terminal sends
      {"\033[A", KeyAction::kExtended, kDownCode},     // known: stays Up
      {"\177", KeyAction::kExtended, kLeftCode},       // no escape sequence: left out
  });
  EXPECT_EQ(DecodeAll(decoder, U"\033[192z\033[A\177"), (std::vector<Key>{kPgUp, kUp, kBackspace}));
  EXPECT_EQ(decoder.Decode(U"\033[192", true).kind, DecodedInput::Kind::kNeedMore);
}

}  // namespace
}  // namespace sgedit::platform
