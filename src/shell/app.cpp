// SPDX-License-Identifier: MIT

#include "shell/app.h"

#include <array>
#include <string_view>
#include <utility>

#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"
#include "editors/artifacts/artifact_editor.h"
#include "editors/city/city_editor.h"
#include "editors/map/map_reveal.h"
#include "editors/resources/resource_editor.h"
#include "editors/unit/unit_editor.h"
#include "shell/repair_report.h"
#include "shell/structure_check.h"
#include "store/repair.h"

namespace sgedit {
namespace {

// Runs the editor as a chain of steps: List, Pick and Menu each return the step that follows,
// until one gives kEnd or a quit breaks the loop. A listing leads to picking, or to the menu when
// it finds nothing; picking opens a file for the menu, which runs editors on it or goes back. The
// steps share the listing, the open session and the selection. This table, the editors' table and
// the entry numbers must stay in step.
constexpr std::array<std::string_view, 7> kMenuEntries = {
    "Show Map",       "Edit Cities",   "Edit Resources", "Edit Unit",
    "Edit Artifacts", "Edit New File", "Exit",
};
// The editors of the first menu entries, in menu order.
using Editor = EditOutcome (*)(Console&, EditSession&);
// Selection 3 runs element 2, EditResources. The last two menu entries have no element here, so
// Menu deals with them before it calls Dispatch.
constexpr std::array<Editor, 5> kEditors = {RevealMap, EditCities, EditResources, EditUnit,
                                            EditArtifacts};
constexpr int16_t kEditNewFile = 6;
constexpr int16_t kExit = 7;
constexpr int kMenuColumn = 30;
constexpr int kFirstMenuRow = 5;

}  // namespace

App::App(Console& console, const StateDirectory& state, SaveGamePlace games, FileIo& io)
    : console_(console), state_(state), games_(std::move(games)), io_(io) {
  console_.screen.SetColours(kEditorColours);
}

std::vector<EditOutcome> App::Run() {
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
  // Reached from kEnd and from a quit alike. A quit thrown inside an editor skips the push_back in
  // Menu, so that editor leaves no outcome in the list.
  console_.screen.ClearScreen();
  Close();
  return std::exchange(outcomes_, {});
}

void App::Close() {
  if (!session_) return;
  WriteRecord record = std::move(session_->Record());
  session_.reset();
  SettleJournals(record, io_, state_);
}

App::Step App::List() {
  Screen& screen = console_.screen;
  screen.DrawFrame();
  BuildNameTables(names_);
  screen.PrintAt(kFirstMessageRow, 5, "Searching for files.");
  const ListingOutcome listed = ListSaveGames(io_, games_, listing_);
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
  const auto name =
      PickSaveGame(console_, listing_.FileNames, listing_.UnlistedCount, SaveGameDirNote(listing_));
  if (!name) return Step::kEnd;
  if (!Open(*name)) return Step::kPicking;
  menu_selection_ = 1;
  return Step::kMenu;
}

bool App::Open(const std::string& name) {
  EditSession& session = session_.emplace(names_, state_, io_);
  SaveGame& save_game = session.Game();
  if (const auto failure = save_game.OpenSaveGame(listing_.SaveGameDir + name)) {
    ShowMessage(console_,
                {PathLine("Could not open ", name, Screen::kColumns - 1) + ":", *failure + "."});
    return false;
  }
  if (!ReportRepair(console_, RepairUnfinishedCommit(save_game, session.Record(), state_)))
    return false;
  if (!CheckSaveGame(console_, save_game, session.Records())) return false;
  session.StartDigest();
  return true;
}

App::Step App::Menu() {
  Screen& screen = console_.screen;
  for (;;) {
    screen.DrawFrame();
    PrintPathLine(screen, 2, 2, "Editing ", session_ ? session_->Path() : std::string());
    screen.PrintAt(kFirstMessageRow, 1,
                   "Use up or down arrow to make selection and press <enter>.");
    Key key;
    for (;;) {
      // Only the entries are drawn again after an arrow key; the frame is redrawn when an editor
      // returns. Other extended keys change nothing, and the selection survives an editor's run.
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
    outcomes_.push_back(Dispatch());
  }
}

void App::DrawMenuEntries() {
  for (int i = 1; i <= kExit; ++i) {
    // Entry 1 goes to row 5 and entry 7 to row 11. The selected one is then printed a second time,
    // highlighted, over its plain text.
    console_.screen.PrintAt(i + kFirstMenuRow - 1, kMenuColumn, kMenuEntries[i - 1]);
  }
  console_.screen.PrintHighlighted(menu_selection_ + kFirstMenuRow - 1, kMenuColumn,
                                   kMenuEntries[menu_selection_ - 1]);
}

EditOutcome App::Dispatch() {
  if (!session_ || !session_->Game().IsOpen()) {
    // Only when the very first listing found nothing: the menu runs without a file.
    ShowMessage(console_, {"No saved game is open."});
    return EditOutcome::kFailed;
  }
  // Every editor reads what it shows from the file as it is now.
  session_->Game().DropReadCache();
  return kEditors[menu_selection_ - 1](console_, *session_);
}

}  // namespace sgedit
