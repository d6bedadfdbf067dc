// SPDX-License-Identifier: MIT

#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <vector>

#include "console/escaped_text.h"

namespace sgedit {
namespace {

struct ActionOption {
  std::string_view name;
  Action action;
};

constexpr ActionOption kActionOptions[] = {
    {"--help", Action::kHelp},
    {"--version", Action::kVersion},
};

// The options that take files, and so the rest of the command line.
constexpr std::array<std::string_view, 5> kFileOptions = {"--check", "--backups", "--restore",
                                                          "--history", "--undo"};

// What is wrong with the one operand as the name of a directory, if anything.
std::string DirectoryNameError(std::string_view dir) {
  if (dir.empty()) return "an empty argument names no directory";
  // Elsewhere "-" stands for standard input, which holds no directory.
  if (dir == "-") return "'-' names no directory; write ./- for one called -";
  return {};
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string> arguments) {
  CommandLine parsed;
  std::string_view action_name;
  std::vector<std::string_view> operands;
  for (const std::string_view argument : arguments) {
    const auto option = std::find_if(std::begin(kActionOptions), std::end(kActionOptions),
                                     [&](const ActionOption& o) { return o.name == argument; });
    if (option != std::end(kActionOptions)) {
      if (!action_name.empty() && option->action != parsed.action) {
        parsed.error =
            QuotedArgument(argument) + " cannot be combined with " + QuotedArgument(action_name);
        return parsed;
      }
      parsed.action = option->action;
      action_name = option->name;
    } else if (std::ranges::find(kFileOptions, argument) != kFileOptions.end()) {
      // Anywhere but first, it cannot start a command line of its own.
      parsed.error = QuotedArgument(argument) + " cannot be combined with " +
                     QuotedArgument(arguments.front());
      return parsed;
    } else if (argument.size() > 1 && argument.front() == '-') {
      parsed.error = "unknown option " + QuotedArgument(argument);
      return parsed;
    } else {
      operands.push_back(argument);
    }
  }
  // The editor works in at most one directory; --help and --version in none.
  const size_t most = parsed.action == Action::kEdit ? 1 : 0;
  if (operands.size() > most) {
    parsed.error = "unexpected argument " + QuotedArgument(operands[most]);
  } else if (!operands.empty()) {
    parsed.error = DirectoryNameError(operands.front());
    if (parsed.error.empty()) parsed.dir = std::string(operands.front());
  }
  return parsed;
}

std::string QuotedArgument(std::string_view argument) {
  return "'" + EscapeControlBytes(argument) + "'";
}

}  // namespace sgedit
