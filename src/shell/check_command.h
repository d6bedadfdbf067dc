// SPDX-License-Identifier: MIT
// `sgedit --check FILE... [--json]`: whether the editor would accept each
// saved game, and if not why and where; for an accepted one where its tags
// and records are. Opens every file for reading only: it can never write.
#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "store/state_directory.h"

namespace sgedit {

struct CheckArguments {
  std::vector<std::string> files;
  bool json = false;
  // Not empty for a usage error: what was wrong.
  std::string error;
};

// The arguments after "--check": file names and "--json" in any order; after
// "--" every argument is a file name.
CheckArguments ParseCheckArguments(std::span<const std::string> arguments);

// Reports on every file to out and gives the exit status: 0 when every file
// was accepted, 1 when one was turned away or could not be read. The state
// directory is only looked at (an unfinished change is reported, not undone).
int RunCheck(const std::vector<std::string>& files, bool json, std::ostream& out,
             const StateDirectory& state);

}  // namespace sgedit
