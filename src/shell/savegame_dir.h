// SPDX-License-Identifier: MIT
// Where the saved games are: the directory SAVEGAME below a given directory.
#pragma once

#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit {

struct SaveGameDirChoice {
  std::string name;
  // How many directories of parent have names that match SAVEGAME ignoring
  // case; the one chosen among them is name.
  int candidates = 0;
};

// The saved-game directory inside parent, by its name as the directory
// lists it (a file system that ignores case finds "SAVEGAME" by any
// spelling): an exact "SAVEGAME" wins; otherwise a directory whose name
// matches it ignoring case, one that holds saved games before an empty one,
// the first in byte order among equals; "SAVEGAME" when there is none, or
// parent cannot be listed.
SaveGameDirChoice ChooseSaveGameDir(FileIo& io, const std::string& parent);

struct RegularFiles {
  std::vector<std::string> names;
  // Why dir could not be read; nothing when it was, or when it does not exist.
  platform::Failure failure;
};

// The names of the regular files of dir, a path that ends in "/" (symlinks to regular files
// included), hidden ones (a leading ".") left out, in the order the system returns them.
RegularFiles RegularFileNames(FileIo& io, const std::string& dir);

}  // namespace sgedit
