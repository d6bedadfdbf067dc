// SPDX-License-Identifier: MIT
// Where the saved games are: the directory SAVEGAME below a given directory.
#pragma once

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit {

// The name of the saved-game directory inside parent, as the directory lists
// it (a file system that ignores case finds "SAVEGAME" by any spelling): an
// exact "SAVEGAME" wins; otherwise a directory whose name matches it
// ignoring case, one that holds saved games before an empty one, the first
// in byte order among equals; "SAVEGAME" when there is none, or parent
// cannot be listed.
std::string SaveGameDirName(FileIo& io, const std::string& parent);

struct RegularFiles {
  std::vector<std::string> names;
  // Why dir could not be read; nothing when it was, or when it does not exist.
  platform::Failure failure;
};

// The names of the regular files of dir, a path that ends in "/" (symlinks to regular files
// included), hidden ones (a leading ".") left out, in the order the system returns them.
RegularFiles RegularFileNames(FileIo& io, const std::string& dir);

}  // namespace sgedit
