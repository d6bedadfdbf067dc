// SPDX-License-Identifier: MIT
// The command line of the editor itself, of --help and of --version:
// `sgedit [DIR]`. (--check, --backups, --restore, --history and --undo,
// which take files, come first and read the rest of the command line on
// their own.)
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sgedit {

// What a run of the program does.
enum class Action { kEdit, kHelp, kVersion };

struct CommandLine {
  Action action = Action::kEdit;
  // The directory the editor works in, as given; nothing: the current one.
  std::optional<std::string> dir;
  // Not empty for a usage error: what was wrong.
  std::string error;
};

// The arguments after the program's name, of a command line that does not
// start with one of the options that take files.
CommandLine ParseCommandLine(std::span<const std::string> arguments);

// An argument as a message repeats it: in single quotes, control bytes
// escaped.
std::string QuotedArgument(std::string_view argument);

}  // namespace sgedit
