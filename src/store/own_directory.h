// SPDX-License-Identifier: MIT
// The directories sgedit keeps its own files in, below the state directory.
// They are made for the user alone, and each one must be a real directory of
// the user's that nobody else can write: a link or a writable directory
// there would let another user point the journal or the backups at any file
// (as ssh refuses a ~/.ssh that others can write).
#pragma once

#include <optional>
#include <string>

#include "platform/file_io.h"

namespace sgedit {

struct DirectoryProblem {
  std::string dir;
  // The system's reason, or what makes it unsafe as a sentence part ("is a
  // symbolic link").
  std::string what;
  bool unsafe = false;
};

// Makes sure that every directory from root (the state directory) down to
// dir, which lies below it or is it, exists and is the user's alone. One
// that is missing is created, and its parent flushed, so that its name
// survives a crash.
std::optional<DirectoryProblem> PrepareOwnDirectory(FileIo& io, const std::string& root,
                                                    const std::string& dir);

// The same check, creating nothing: for those that only read (the repair on
// open, --check). A missing directory is no problem; it holds nothing.
std::optional<DirectoryProblem> CheckOwnDirectories(FileIo& io, const std::string& root,
                                                    const std::string& dir);

}  // namespace sgedit
