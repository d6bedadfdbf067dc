// SPDX-License-Identifier: MIT

#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sgedit {
namespace {

TEST(CommandLineTest, TakesAtMostOneDirectoryForTheEditor) {
  const struct {
    std::vector<std::string> arguments;
    Action action;
    std::optional<std::string> dir;
  } cases[] = {
      {{}, Action::kEdit, std::nullopt},
      {{"/games/fantasy"}, Action::kEdit, "/games/fantasy"},
      {{"SAVEGAME"}, Action::kEdit, "SAVEGAME"},
      {{"./-"}, Action::kEdit, "./-"},
      {{"--help"}, Action::kHelp, std::nullopt},
      {{"--version", "--version"}, Action::kVersion, std::nullopt},
  };
  for (const auto& c : cases) {
    const CommandLine parsed = ParseCommandLine(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(parsed.error, "") << shown;
    EXPECT_EQ(parsed.action, c.action) << shown;
    EXPECT_EQ(parsed.dir, c.dir) << shown;
  }
}

TEST(CommandLineTest, RefusesWhatDoesNotFitAndSaysWhat) {
  const struct {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"game", "other"}, "unexpected argument 'other'"},
      {{"game", "--help"}, "unexpected argument 'game'"},
      {{"--version", "game"}, "unexpected argument 'game'"},
      {{"--help", "--version"}, "'--version' cannot be combined with '--help'"},
      // The options that take files come first, or not at all.
      {{"game", "--check", "A.SAV"}, "'--check' cannot be combined with 'game'"},
      {{"--help", "--backups", "A.SAV"}, "'--backups' cannot be combined with '--help'"},
      {{"game", "--restore"}, "'--restore' cannot be combined with 'game'"},
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-\x1b[2J"}, "unknown option '-\\x1B[2J'"},
      {{"-"}, "'-' names no directory; write ./- for one called -"},
      {{""}, "an empty argument names no directory"},
      {{"game\n", "x\x1b"}, "unexpected argument 'x\\x1B'"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.arguments).error, c.error)
        << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
}  // namespace sgedit
