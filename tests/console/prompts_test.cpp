// SPDX-License-Identifier: MIT

#include "console/prompts.h"

#include <gtest/gtest.h>

#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ScriptedConsole;

// Feeds scripted keys to the prompts and checks the key that comes back or the keys left in the
// queue. ScriptedConsole holds both the queue and the screen, so what a prompt takes and what it
// prints can be seen together. An empty queue throws instead of blocking, so a prompt that waits
// for too many keys fails its test rather than hanging it.
TEST(PromptsTest, WaitKeyFoldsLowerCaseLettersOnly) {
  const struct {
    Key typed;
    Key expected;
  } cases[] = {
      {"a", "A"},
      {"z", "Z"},
      {"Q", "Q"},
      {"`", "`"},
      {"{", "{"},
      {"7", "7"},
      {keys::kUp, keys::kUp},
      {keys::kEsc, keys::kEsc},
  };
  for (const auto& c : cases) {
    ScriptedConsole t;
    t.keys.Add(c.typed);
    EXPECT_EQ(WaitKey(t.console), c.expected);
  }
}

TEST(PromptsTest, WaitForEitherKeyIgnoresEveryOtherKeyEscIncluded) {
  ScriptedConsole t;
  // The lower-case y ends the wait, so letters are folded before they are compared.
  t.keys = {keys::kEsc, keys::kEnter, keys::kUp, "a", "q", "y"};
  EXPECT_EQ(WaitForEitherKey(t.console, "Y", "N"), "Y");
  EXPECT_EQ(t.keys.Remaining(), 0u);

  t.keys = {"x", "n"};
  EXPECT_EQ(WaitForEitherKey(t.console, "Y", "N"), "N");
}

TEST(PromptsTest, PressAnyKeyShowsItsPromptAndTakesOneKey) {
  ScriptedConsole t;
  // The second key is a marker: it must still be there after the prompt.
  t.keys = {keys::kPgDn, "next"};
  PressAnyKey(t.console, 23, 5);
  EXPECT_EQ(t.screen().Text(23, 5, 25), "Press any key to continue");
  EXPECT_EQ(t.console.ReadKey(), "next");
}

TEST(PromptsTest, ScriptedKeyboardThrowsWhenItRunsOut) {
  ScriptedConsole t;
  EXPECT_THROW(WaitKey(t.console), std::runtime_error);
}

}  // namespace
}  // namespace sgedit
