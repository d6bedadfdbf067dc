// SPDX-License-Identifier: MIT
// Where the saved games are: the directory SAVEGAME below a given directory,
// or one the user named.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit {

struct SaveGameDirChoice {
  std::string name;
  // How many directories of parent have names that match SAVEGAME ignoring
  // case; the one chosen among them is name.
  int candidates = 0;
  // Why parent could not be listed; nothing when it was, or is not there.
  platform::Failure failure;
};

// The saved-game directory inside parent, by its name as the directory
// lists it (a file system that ignores case finds "SAVEGAME" by any
// spelling): an exact "SAVEGAME" wins; otherwise a directory whose name
// matches it ignoring case, one that holds saved games before an empty one,
// the first in byte order among equals; "SAVEGAME" when there is none, or
// parent cannot be listed.
SaveGameDirChoice ChooseSaveGameDir(FileIo& io, const std::string& parent);

// Where the editor lists its saved games.
struct SaveGamePlace {
  explicit SaveGamePlace(std::string parent_dir, std::string named_dir = {})
      : parent(std::move(parent_dir)), named(std::move(named_dir)) {}

  // The directory whose SAVEGAME is listed.
  std::string parent;
  // The name in parent of the SAVEGAME directory the user named; empty when
  // every listing chooses it again (ChooseSaveGameDir).
  std::string named;
};

// dir as the directory the editor is started in: the SAVEGAME directory it
// holds (the same lookup as ChooseSaveGameDir's), else dir itself when its
// own name is SAVEGAME in some case. Both are taken with dir's path resolved
// as the current directory would read once changed to it, so that the paths
// shown and recorded are those of a start in dir. Gives what keeps dir from
// being used, as a sentence part after its name ("does not exist"); place is
// then left as it was.
platform::Failure FindSaveGamePlace(FileIo& io, const std::string& dir, SaveGamePlace& place);

struct RegularFiles {
  std::vector<std::string> names;
  // Why dir could not be read; nothing when it was, or when it does not exist.
  platform::Failure failure;
};

// The names of the regular files of dir, a path that ends in "/" (symlinks to regular files
// included), hidden ones (a leading ".") left out, in the order the system returns them.
RegularFiles RegularFileNames(FileIo& io, const std::string& dir);

}  // namespace sgedit
