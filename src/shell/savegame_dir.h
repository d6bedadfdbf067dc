// Where the saved games are: the directory SAVEGAME below a given directory.
#pragma once

#include <string>
#include <vector>

namespace sgedit {

// The name of the saved-game directory inside parent: an exact "SAVEGAME"
// wins; otherwise the directory whose name matches it ignoring case (the first
// in byte order, should there be several); "SAVEGAME" when there is none.
std::string SaveGameDirName(const std::string& parent);

// The names of the regular files of dir, a path that ends in "/" (symlinks to regular files
// included), hidden ones (a leading ".") left out, in the order the system returns them, at most
// limit of them. Empty when dir cannot be read.
std::vector<std::string> RegularFileNames(const std::string& dir, size_t limit);

}  // namespace sgedit
