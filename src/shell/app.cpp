#include "shell/app.h"

#include <array>
#include <string_view>

#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"
#include "editors/artifacts/artifact_editor.h"
#include "editors/city/city_editor.h"
#include "editors/map/map_reveal.h"
#include "editors/resources/resource_editor.h"
#include "editors/unit/unit_editor.h"
#include "savegame/repair.h"
#include "shell/repair_report.h"
#include "shell/structure_check.h"

namespace sgedit {
namespace {

constexpr std::array<std::string_view, 7> kMenuEntries = {
    "Show Map",       "Edit Cities",   "Edit Resources", "Edit Unit",
    "Edit Artifacts", "Edit New File", "Exit",
};
constexpr int16_t kShowMap = 1;
constexpr int16_t kEditCities = 2;
constexpr int16_t kEditResources = 3;
constexpr int16_t kEditUnit = 4;
constexpr int16_t kEditArtifacts = 5;
constexpr int16_t kEditNewFile = 6;
constexpr int16_t kExit = 7;
constexpr int kMenuColumn = 30;
constexpr int kFirstMenuRow = 5;

}  // namespace

App::App(Console& console, StateStore& state, FileIo& io)
    : console_(console), state_(state), save_game_(io) {
  console_.screen.SetColours(kEditorColours);
}

void App::Run() {
  Step step = Step::kListing;
  try {
    while (step != Step::kEnd) {
      switch (step) {
        case Step::kListing:
          step = List();
          break;
        case Step::kPicking:
          step = Pick();
          break;
        case Step::kMenu:
          step = Menu();
          break;
        case Step::kEnd:
          break;
      }
    }
  } catch (const QuitRequested&) {
    // Ends the program the way "Exit" does.
  }
  console_.screen.ClearScreen();
  Close();
}

void App::Close() {
  save_game_.CloseSaveGame();
  RemoveSpentJournals(state_, save_game_.Io());
}

App::Step App::List() {
  Screen& screen = console_.screen;
  screen.DrawFrame();
  BuildNameTables(names_);
  screen.PrintAt(kFirstMessageRow, 5, "Searching for files.");
  const ListingOutcome listed = ListSaveGames(listing_);
  if (listed.found) return Step::kPicking;
  // The saved game open before, if any, stays open for the menu.
  if (listed.failure) {
    PrintPathLine(screen, kFirstMessageRow, 5, "I could not read ", listing_.SaveGameDir,
                  Screen::kColumns);
    screen.PrintAt(kSecondMessageRow, 5, *listed.failure + ".");
    PressAnyKey(console_, kThirdMessageRow, 5);
  } else {
    PrintPathLine(screen, kFirstMessageRow, 5, "I could find no files in ", listing_.SaveGameDir,
                  Screen::kColumns);
    PressAnyKey(console_, kSecondMessageRow, 5);
  }
  menu_selection_ = 1;
  return Step::kMenu;
}

App::Step App::Pick() {
  Close();
  const auto name = PickSaveGame(console_, listing_.FileNames, listing_.UnlistedCount);
  if (!name) return Step::kEnd;
  save_game_path_ = listing_.SaveGameDir + *name;
  if (!Open(*name)) return Step::kPicking;
  menu_selection_ = 1;
  return Step::kMenu;
}

bool App::Open(const std::string& name) {
  if (const auto failure = save_game_.OpenSaveGame(save_game_path_)) {
    ShowMessage(console_,
                {PathLine("Could not open ", name, Screen::kColumns - 1) + ":", *failure + "."});
    return false;
  }
  if (!ReportRepair(console_, RepairUnfinishedCommit(save_game_, state_))) return false;
  return CheckSaveGame(console_, save_game_, records_);
}

App::Step App::Menu() {
  Screen& screen = console_.screen;
  for (;;) {
    screen.DrawFrame();
    PrintPathLine(screen, 2, 2, "Editing ", save_game_path_);
    screen.PrintAt(kFirstMessageRow, 1,
                   "Use up or down arrow to make selection and press <enter>.");
    Key key;
    for (;;) {
      DrawMenuEntries();
      key = console_.ReadKey();
      if (!keys::IsExtended(key)) break;
      if (keys::ScanCode(key) == keys::kDownCode) {
        menu_selection_ = static_cast<int16_t>(MoveSelection(menu_selection_, +1, kExit));
      } else if (keys::ScanCode(key) == keys::kUpCode) {
        menu_selection_ = static_cast<int16_t>(MoveSelection(menu_selection_, -1, kExit));
      }
    }
    if (key == keys::kEsc) return Step::kPicking;
    // Any plain key other than Enter and Esc ends the program, as "Exit" does.
    if (key != keys::kEnter || menu_selection_ == kExit) return Step::kEnd;
    if (menu_selection_ == kEditNewFile) return Step::kListing;
    Dispatch();
  }
}

void App::DrawMenuEntries() {
  for (int i = 1; i <= kExit; ++i) {
    console_.screen.PrintAt(i + kFirstMenuRow - 1, kMenuColumn, kMenuEntries[i - 1]);
  }
  console_.screen.PrintHighlighted(menu_selection_ + kFirstMenuRow - 1, kMenuColumn,
                                   kMenuEntries[menu_selection_ - 1]);
}

void App::Dispatch() {
  if (!save_game_.IsOpen()) {
    // Only when the very first listing found nothing: the menu runs without a file.
    ShowMessage(console_, {"No saved game is open."});
    return;
  }
  // Every editor reads what it shows from the file as it is now.
  save_game_.DropReadCache();
  switch (menu_selection_) {
    case kShowMap:
      RevealMap(console_, save_game_, state_);
      break;
    case kEditCities:
      EditCities(console_, save_game_, state_, records_, names_, save_game_path_);
      break;
    case kEditResources:
      EditResources(console_, save_game_, state_, records_, save_game_path_);
      break;
    case kEditUnit:
      EditUnit();
      break;
    case kEditArtifacts:
      EditArtifacts();
      break;
    default:
      break;
  }
}

bool App::LookUpCharacter() {
  if (FindCharacter(console_, save_game_, records_, lookup_)) return true;
  ShowMessage(console_, {"Could not find character."});
  return false;
}

void App::EditUnit() {
  if (!LookUpCharacter()) return;
  if (!ValidateCharacter(console_, save_game_, names_, lookup_)) return;
  const CharacterLookup as_read = lookup_;
  if (!EditUnitScreen(console_, save_game_path_, names_, lookup_)) return;
  CommitUnit(console_, save_game_, state_, names_, lookup_, as_read);
}

void App::EditArtifacts() {
  if (!LookUpCharacter()) return;
  // Esc on the choice screen only ends this edit.
  if (!ChooseArtifact(console_, names_, lookup_, save_game_path_, artifacts_)) return;
  FindArtifact(save_game_, names_, lookup_, artifacts_);
  if (artifacts_.ArtifactMatchCount == 1) {
    artifacts_.ArtifactPos = artifacts_.ArtifactMatches[1];
    ChangeArtifact(console_, save_game_, state_, names_, lookup_, save_game_path_, artifacts_);
    return;
  }
  // On the frame's bottom line, the key prompt just below it.
  ShowMessage(
      console_,
      {artifacts_.ArtifactMatchCount > 1 ? "Cannot resolve location." : "Cannot find artifact."},
      kFrameBottomRow);
}

}  // namespace sgedit
