// The saved games of the SAVEGAME directory: listing, sorting, and the
// two-column picker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "console/console.h"

namespace sgedit {

inline constexpr int kMaxListedFiles = 36;

struct SaveGameListing {
  std::string SaveGameDir;
  std::vector<std::string> FileNames;  // FileCount is its size
};

// Lists the regular, not hidden files of the SAVEGAME directory below the
// current directory, in the order the system returns them, at most 36. When
// none is found, FileNames keeps the previous listing and false is returned.
bool ListSaveGames(SaveGameListing& listing);

// Ascending byte order: the smaller byte first, a prefix before the longer name.
void SortFileNames(std::vector<std::string>& names);

// Shows the picker over the names. Enter gives the highlighted name; Esc gives
// nothing. Enter on an empty list is ignored.
std::optional<std::string> PickSaveGame(Console& console, const std::vector<std::string>& names);

}  // namespace sgedit
