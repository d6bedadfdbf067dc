// SPDX-License-Identifier: MIT

#include "store/own_directory.h"

#include <vector>

#include "store/path_names.h"

namespace sgedit {
namespace {

// root, then each directory below it on the way to dir.
std::vector<std::string> Levels(const std::string& root, const std::string& dir) {
  std::vector<std::string> levels = {root};
  for (size_t at = root.size() + 1; at < dir.size(); ++at) {
    at = dir.find(platform::kPathSeparator, at);
    if (at == std::string::npos) break;
    levels.push_back(dir.substr(0, at));
  }
  if (dir != root) levels.push_back(dir);
  return levels;
}

// Makes the missing parents of dir, each flushed in its own parent as every
// directory made here is: a parent whose name a power cut takes away would
// take the journal below it along, with the saved game half written.
std::optional<DirectoryProblem> MakeParents(FileIo& io, const std::string& dir) {
  std::vector<std::string> missing;
  for (std::string parent = DirectoryOf(dir);
       parent != DirectoryOf(parent) && !io.StatusOfPath(parent); parent = DirectoryOf(parent)) {
    missing.push_back(parent);
  }
  if (auto failure = io.MakeDirectories(DirectoryOf(dir))) return DirectoryProblem{dir, *failure};
  for (const std::string& made : missing) {
    if (auto failure = io.FlushDirectory(DirectoryOf(made))) return DirectoryProblem{dir, *failure};
  }
  return std::nullopt;
}

std::optional<DirectoryProblem> Unsafe(FileIo& io, const std::string& level) {
  if (auto what = io.CheckOwnDirectory(level)) return DirectoryProblem{level, *what, true};
  return std::nullopt;
}

}  // namespace

std::optional<DirectoryProblem> PrepareOwnDirectory(FileIo& io, const std::string& root,
                                                    const std::string& dir) {
  for (const std::string& level : Levels(root, dir)) {
    // One that is there is only looked at: every commit comes this way.
    if (io.StatusOfPath(level)) {
      if (auto problem = Unsafe(io, level)) return problem;
      continue;
    }
    // The state directory's own parents (~/.local/state) are the user's
    // home's business: they are only created when missing.
    if (level == root) {
      if (auto problem = MakeParents(io, level)) return problem;
    }
    bool created = false;
    if (auto failure = io.MakeDirectory(level, created)) return DirectoryProblem{level, *failure};
    if (created) {
      if (auto failure = io.FlushDirectory(DirectoryOf(level))) {
        return DirectoryProblem{level, *failure};
      }
    }
    if (auto problem = Unsafe(io, level)) return problem;
  }
  return std::nullopt;
}

std::optional<DirectoryProblem> CheckOwnDirectories(FileIo& io, const std::string& root,
                                                    const std::string& dir) {
  for (const std::string& level : Levels(root, dir)) {
    if (auto problem = Unsafe(io, level)) return problem;
  }
  return std::nullopt;
}

}  // namespace sgedit
