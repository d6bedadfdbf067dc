// SPDX-License-Identifier: MIT

#include "shell/picker.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/name_glyphs.h"
#include "console/selection.h"
#include "platform/file_system.h"

namespace sgedit {
namespace {

constexpr int kRowsPerColumn = 18;

// Name k (from 1) stands in the first column on rows 2-19, from the 19th on
// in the second.
int NameRow(int k) { return k <= kRowsPerColumn ? k + 1 : k - (kRowsPerColumn - 1); }
int NameColumn(int k) { return k <= kRowsPerColumn ? 5 : 46; }
// A name of the first column keeps a blank before the second; one of the
// second ends inside the frame.
int NameWidth(int k) {
  return k <= kRowsPerColumn ? NameColumn(kRowsPerColumn + 1) - 1 - NameColumn(k)
                             : kLastInnerColumn + 1 - NameColumn(k);
}

}  // namespace

ListingOutcome ListSaveGames(FileIo& io, const SaveGamePlace& place, SaveGameListing& listing) {
  const char sep = platform::kPathSeparator;
  listing.Choice = place.named.empty() ? ChooseSaveGameDir(io, place.parent)
                                       : SaveGameDirChoice{place.named, 1, std::nullopt};
  listing.SaveGameDir = place.parent + sep + listing.Choice.name + sep;
  RegularFiles files = RegularFileNames(io, listing.SaveGameDir);
  if (files.names.empty()) return {false, std::move(files.failure)};
  // Every name is sorted before the first 36 are taken, so that which files
  // are offered does not depend on the order the file system keeps them in.
  SortFileNames(files.names);
  const size_t listed = std::min(files.names.size(), static_cast<size_t>(kMaxListedFiles));
  listing.UnlistedCount = static_cast<int>(files.names.size() - listed);
  files.names.resize(listed);
  listing.FileNames = std::move(files.names);
  return {true, std::nullopt};
}

void SortFileNames(std::vector<std::string>& names) {
  // std::string compares as unsigned bytes, a prefix first: exactly the order wanted.
  std::sort(names.begin(), names.end());
}

std::string SaveGameDirNote(const SaveGameListing& listing) {
  if (listing.Choice.candidates < 2) return {};
  return "Listing " + listing.Choice.name + ", one of " +
         std::to_string(listing.Choice.candidates) + " directories named SAVEGAME in some case.";
}

std::optional<std::string> PickSaveGame(Console& console, const std::vector<std::string>& names,
                                        int unlisted_count, std::string_view note) {
  Screen& screen = console.screen;
  screen.DrawFrame();
  screen.PrintAt(kFirstMessageRow, 1, "Use up, down, right, or left arrows to hilite file.");
  screen.PrintAt(kSecondMessageRow, 1, "Press <Enter> to select or <ESC> to exit.");
  if (unlisted_count > 0) {
    screen.PrintAt(kThirdMessageRow, 1,
                   std::to_string(unlisted_count) + " more files are not listed.");
  }
  if (!note.empty()) {
    screen.PrintAt(
        kFrameBottomRow - 1, NameColumn(1),
        FitGlyphs(NameGlyphs(note), kLastInnerColumn + 1 - NameColumn(1), CutSide::kEnd));
  }
  const int count = static_cast<int>(names.size());
  std::vector<std::string> shown;
  for (int k = 1; k <= count; ++k) {
    shown.push_back(FitGlyphs(NameGlyphs(names[k - 1]), NameWidth(k), CutSide::kEnd));
    screen.PrintAt(NameRow(k), NameColumn(k), shown.back());
  }

  int current = 1;
  int previous = 1;
  for (;;) {
    if (count > 0) {
      screen.PrintAt(NameRow(previous), NameColumn(previous), shown[previous - 1]);
      screen.PrintHighlighted(NameRow(current), NameColumn(current), shown[current - 1]);
    }
    const Key key = console.ReadKey();
    previous = current;
    if (key == keys::kEnter && count > 0) return names[current - 1];
    if (key == keys::kEsc) return std::nullopt;
    if (!keys::IsExtended(key) || count == 0) continue;
    switch (keys::ScanCode(key)) {
      case keys::kUpCode:
        current = MoveSelection(current, -1, count);
        break;
      case keys::kDownCode:
        current = MoveSelection(current, +1, count);
        break;
      case keys::kRightCode:
        current = std::min(current + kRowsPerColumn, count);
        break;
      case keys::kLeftCode:
        current = std::max(current - kRowsPerColumn, 1);
        break;
      default:
        break;
    }
  }
}

}  // namespace sgedit
