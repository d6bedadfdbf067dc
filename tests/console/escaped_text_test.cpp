#include "console/escaped_text.h"

#include <gtest/gtest.h>

#include <string>

namespace sgedit {
namespace {

TEST(EscapedTextTest, OnlyPrintableAsciiStaysAsItIs) {
  const struct {
    std::string text;
    std::string escaped;
  } cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"a b~", "a b~"},
      {"\033]0;title\a", "\\x1b]0;title\\x07"},
      {std::string("\0\n\x7f", 3), "\\x00\\x0a\\x7f"},
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},
      // A backslash of the text is told apart from an escape.
      {"\\x1b", "\\\\x1b"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControlBytes(c.text), c.escaped) << c.escaped;
}

}  // namespace
}  // namespace sgedit
