// SPDX-License-Identifier: MIT

#include "console/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sgedit {
namespace {

// Runs EscapeControlBytes over a table of inputs and exact outputs. Control characters and bytes
// outside valid UTF-8 each become \x and two uppercase hex digits, while printable UTF-8 passes
// through.
TEST(EscapedTextTest, ControlCharactersAndBytesOutsideUtf8BecomeHexAndBackslashesDouble) {
  const struct {
    std::string bytes;
    // A backslash doubles only before an x or another backslash, so two in a row become three and
    // ordinary path separators stay.
    std::string escaped;
  } cases[] = {
      {"GAME1.SAV", "GAME1.SAV"},
      {"\xC3\x9C"
       "ber \xE2\x82\xAC",
       "\xC3\x9C"
       "ber \xE2\x82\xAC"},
      {"\x1b[2J\a\r\n", "\\x1B[2J\\x07\\x0D\\x0A"},
      {"DEL\x7F", "DEL\\x7F"},
      {"C1 \xC2\x9B", "C1 \\xC2\\x9B"},
      {"8-bit \x9B and Latin-1 \xE9", "8-bit \\x9B and Latin-1 \\xE9"},
      {"a\\x41", "a\\\\x41"},
      {"a\\\\b", "a\\\\\\b"},
      {"C:\\Games\\SAVEGAME\\", "C:\\Games\\SAVEGAME\\"},
      {std::string("zero\0", 5), "zero\\x00"},
      // A terminal type that would retitle the window and clear the screen.
      {"no\033]0;x\a\033[2J", "no\\x1B]0;x\\x07\\x1B[2J"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlBytes(c.bytes), c.escaped) << c.bytes;
}

}  // namespace
}  // namespace sgedit
