// SPDX-License-Identifier: MIT
// The saved games of the SAVEGAME directory: listing, sorting, and the
// two-column picker.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/file_io.h"
#include "platform/file_system.h"
#include "shell/savegame_dir.h"

namespace sgedit {

inline constexpr int kMaxListedFiles = 36;

struct SaveGameListing {
  std::string SaveGameDir;
  // SaveGameDir's name, and how many directories' names match SAVEGAME.
  SaveGameDirChoice Choice;
  std::vector<std::string> FileNames;
  // The files past the first 36 in byte order, which are not offered.
  int UnlistedCount = 0;
};

// What a listing found: files, none, or a directory the system would not
// read (and why).
struct ListingOutcome {
  bool found = false;
  platform::Failure failure;
};

// Lists the regular, not hidden files of the SAVEGAME directory of place,
// the first 36 of them in byte order (SortFileNames), and counts the others.
// When none is found, the previous listing is kept.
ListingOutcome ListSaveGames(FileIo& io, const SaveGamePlace& place, SaveGameListing& listing);

// Ascending byte order: the smaller byte first, a prefix before the longer name.
void SortFileNames(std::vector<std::string>& names);

// Shows the picker over the names, and below them how many more files there
// are when unlisted_count is not 0, and on the frame's last inner row the
// note, when there is one. Enter gives the highlighted name; Esc gives
// nothing. Enter on an empty list is ignored.
std::optional<std::string> PickSaveGame(Console& console, const std::vector<std::string>& names,
                                        int unlisted_count = 0, std::string_view note = {});

// The note on the directory a listing chose, when several were named
// SAVEGAME in some case; empty otherwise.
std::string SaveGameDirNote(const SaveGameListing& listing);

}  // namespace sgedit
