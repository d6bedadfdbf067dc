// SPDX-License-Identifier: MIT

#include "editors/artifacts/artifact_editor.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"
#include "savegame/layout.h"

namespace sgedit {
namespace {

// The list: 4 pages of 24 sorted positions, each page two columns of 12 lines
// on rows 6-17. The last line of page 4 is the blank entry 96.
constexpr int kEntriesPerPage = 24;
constexpr int kLinesPerColumn = 12;
constexpr int kFirstListRow = 6;
constexpr std::array<int, 2> kListColumns = {5, 45};

constexpr char kHiliteHint[] = "Use arrow keys to hilite choice.";

struct ListPlace {
  int page;
  int row;
  int col;
};

ListPlace PlaceOf(int position) {
  const int page = (position - 1) / kEntriesPerPage + 1;
  const int in_page = position - (page - 1) * kEntriesPerPage;
  const int column = in_page <= kLinesPerColumn ? 0 : 1;
  return {page, in_page - column * kLinesPerColumn + kFirstListRow - 1, kListColumns[column]};
}

// The position a key moves the highlight to, or 0 for a key that does not
// move it. Every move runs round the 95 artifacts, so the blank entry 96 is
// never reached.
int MovedPosition(int position, unsigned char scan_code) {
  switch (scan_code) {
    case keys::kUpCode:
      return MoveSelection(position, -1, kArtifactCount);
    case keys::kDownCode:
      return MoveSelection(position, +1, kArtifactCount);
    case keys::kLeftCode:
      return MoveSelection(position, -kLinesPerColumn, kArtifactCount);
    case keys::kRightCode:
      return MoveSelection(position, +kLinesPerColumn, kArtifactCount);
    default:
      return 0;
  }
}

// Every line is as wide as the longest name, so that a redraw overwrites the
// previous page and highlight completely.
void DrawArtifactList(Screen& screen, const NameTables& names, int position) {
  const ListPlace place = PlaceOf(position);
  const int first = (place.page - 1) * kEntriesPerPage;
  for (int line = 1; line <= kLinesPerColumn; ++line) {
    for (int column = 0; column < 2; ++column) {
      std::string text = names.ArtifactNames[first + column * kLinesPerColumn + line];
      text.resize(kArtifactNameWidth, ' ');
      screen.PrintAt(line + kFirstListRow - 1, kListColumns[column], text);
    }
  }
  screen.PrintHighlighted(place.row, place.col, names.ArtifactNames[position]);
}

struct FixedText {
  int row;
  int col;
  std::string text;
};

struct ListEnd {
  int position;
  bool escaped;
};

// The list screen both editors share, from the given position until Enter or
// Esc. The keys are taken as the keyboard gives them.
ListEnd RunArtifactList(Console& console, const NameTables& names, const std::string& path,
                        const CharacterLookup& lookup, const std::vector<FixedText>& texts,
                        int position) {
  Screen& screen = console.screen;
  for (;;) {
    // Each redraw repeats the whole screen over itself: the frame is drawn
    // once and never cleared.
    PrintPathLine(screen, 2, 3, "Active File ", path);
    screen.PrintAt(3, 3, "Active Character " + lookup.CharacterName);
    for (const FixedText& fixed : texts) screen.PrintAt(fixed.row, fixed.col, fixed.text);
    DrawArtifactList(screen, names, position);
    int moved = 0;
    while (moved == 0) {
      const Key key = console.ReadKey();
      if (key == keys::kEnter) return {position, false};
      if (key == keys::kEsc) return {position, true};
      if (keys::IsExtended(key)) moved = MovedPosition(position, keys::ScanCode(key));
    }
    position = moved;
  }
}

bool AllZero(const uint8_t* begin, const uint8_t* end) {
  return std::all_of(begin, end, [](uint8_t b) { return b == 0; });
}

}  // namespace

EditOutcome EditArtifacts(Console& console, EditSession& session) {
  const std::optional<CharacterLookup> character = LookUpCharacter(console, session);
  if (!character) return EditOutcome::kFailed;
  ArtifactChoice choice;
  // Esc on the choice screen only ends this edit.
  if (!ChooseArtifact(console, session, *character, choice)) return EditOutcome::kLeft;
  FindArtifact(session.Game(), session.Names(), *character, choice);
  if (choice.ArtifactMatchCount == 1) {
    choice.ArtifactPos = choice.ArtifactMatches[1];
    return ChangeArtifact(console, session, *character, choice);
  }
  // On the frame's bottom line, the key prompt just below it.
  ShowMessage(
      console,
      {choice.ArtifactMatchCount > 1 ? "Cannot resolve location." : "Cannot find artifact."},
      kFrameBottomRow);
  return EditOutcome::kFailed;
}

bool ChooseArtifact(Console& console, const EditSession& session, const CharacterLookup& lookup,
                    ArtifactChoice& choice) {
  console.screen.DrawFrame();
  const ListEnd end =
      RunArtifactList(console, session.Names(), session.Path(), lookup,
                      {{kFirstMessageRow, 1, kHiliteHint},
                       {kSecondMessageRow, 1, "Press <Enter> to select or <ESC> to exit."}},
                      1);
  choice.SelectedArtifact = static_cast<int16_t>(end.position);
  return !end.escaped;
}

void FindArtifact(SaveGame& save_game, const NameTables& names, const CharacterLookup& lookup,
                  ArtifactChoice& choice) {
  choice.ArtifactMatchCount = 0;
  choice.ArtifactMatches.fill(0);
  const auto wanted =
      static_cast<uint8_t>(kArtifactCodeBase + names.ArtifactNumbers[choice.SelectedArtifact]);
  // The candidates and the bytes up to the last one's byte 18, in one read.
  // Bytes beyond the end of the file read as 0, as single-byte reads give
  // them, so a slot cut off by the end is tested as if zeros followed it.
  std::array<uint8_t, kArtifactSearchLength + kArtifactSoleSlotByte> window;
  save_game.ReadBlock(lookup.CharacterPos, window);
  for (int32_t d = 0; d < kArtifactSearchLength; ++d) {
    const uint8_t* slot = &window[d];
    if (slot[0] != wanted) continue;
    const int32_t pos = lookup.CharacterPos + d;
    if (slot[kArtifactSoleSlotByte] == kArtifactSoleSlotMark) {
      choice.ArtifactMatches.fill(0);
      choice.ArtifactMatches[1] = pos;
      choice.ArtifactMatchCount = 1;
      return;
    }
    if (slot[kArtifactCheckByte] == 0 || slot[kArtifactCheckByte] == 255) continue;
    if (!AllZero(slot + kArtifactFirstZeroRun, slot + kArtifactCheckByte) ||
        !AllZero(slot + kArtifactSecondZeroRun, slot + kArtifactZerosEnd)) {
      continue;
    }
    // Every accepted slot is counted, so that the caller can tell one match
    // from many; the table keeps only the first offsets and is never written
    // beyond its end.
    ++choice.ArtifactMatchCount;
    if (choice.ArtifactMatchCount <= kArtifactMatchCapacity) {
      choice.ArtifactMatches[choice.ArtifactMatchCount] = pos;
    }
  }
}

EditOutcome ChangeArtifact(Console& console, EditSession& session, const CharacterLookup& lookup,
                           const ArtifactChoice& choice) {
  const NameTables& names = session.Names();
  console.screen.DrawFrame();
  const ListEnd end = RunArtifactList(
      console, names, session.Path(), lookup,
      {{19, 3, "* Greater Artifacts"},
       {kFirstMessageRow, 1, names.ArtifactNames[choice.SelectedArtifact] + " found!"},
       {kSecondMessageRow, 1, kHiliteHint},
       {kThirdMessageRow, 1, "Press <Enter> to change or <ESC> to exit."}},
      choice.SelectedArtifact);
  if (end.escaped) return EditOutcome::kLeft;
  if (!AskYesNo(console, "Do you want to save the change? (Y/N)")) return EditOutcome::kLeft;
  const auto code = static_cast<uint8_t>(kArtifactCodeBase + names.ArtifactNumbers[end.position]);
  // ArtifactPos is a found slot's code byte, which held the chosen artifact's
  // code; it is never 0 and so lies inside the file.
  ChangeSet change;
  change.screen = "Edit Artifacts";
  change.summary =
      names.ArtifactNames[choice.SelectedArtifact] + " \u2192 " + names.ArtifactNames[end.position];
  change.Write(
      choice.ArtifactPos, code,
      static_cast<uint8_t>(kArtifactCodeBase + names.ArtifactNumbers[choice.SelectedArtifact]));
  return session.Commit(console, change) ? EditOutcome::kSaved : EditOutcome::kFailed;
}

}  // namespace sgedit
