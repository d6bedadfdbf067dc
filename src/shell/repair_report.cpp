// SPDX-License-Identifier: MIT

#include "shell/repair_report.h"

#include "console/name_glyphs.h"
#include "console/prompts.h"

namespace sgedit {
namespace {

// Where the journal kept aside and the newest backup are, and how to put a
// backup back.
void ShowWhereTheyAre(Console& console, const RepairOutcome& repair) {
  Screen& screen = console.screen;
  screen.ClearMessageRows();
  PrintPathLine(screen, kFirstMessageRow, 1, "Journal kept as ", repair.kept_journal,
                Screen::kColumns);
  // An empty path means no backup exists, and that case gets a sentence of its own instead of a
  // label with nothing after it.
  if (repair.newest_backup.empty()) {
    screen.PrintAt(kSecondMessageRow, 1, "There is no backup of this saved game.");
  } else {
    PrintPathLine(screen, kSecondMessageRow, 1, "Newest backup: ", repair.newest_backup,
                  Screen::kColumns);
  }
  screen.PrintAt(kThirdMessageRow, 1,
                 "sgedit --backups FILE lists the backups; sgedit --restore puts one back.");
  // The prompt goes one row below the third message row, because all three message rows hold text
  // by now.
  PressAnyKey(console, kThirdMessageRow + 1, 1);
}

// A journal no file here fits: the change it stands for was cut short in a
// file this path named before.
void ShowOtherFilesJournals(Console& console, const RepairOutcome& repair) {
  for (const std::string& journal : repair.other_files_journals) {
    ShowMessage(console,
                {"An unfinished change from an earlier run was made to another file of this",
                 "name, which is no longer there; its journal was left as it is:",
                 PathLine("", journal, Screen::kColumns)});
  }
}

bool ShowOutcome(Console& console, const RepairOutcome& repair) {
  switch (repair.result) {
    case RepairResult::kNothingToRepair:
      return true;
    case RepairResult::kKeptWhole:
      ShowMessage(console,
                  {"A change from an earlier run was found whole in the saved game; it was kept."});
      return true;
    case RepairResult::kUndone:
      ShowMessage(console, {"An unfinished change from an earlier run was undone."});
      return true;
    case RepairResult::kChangedSince:
      ShowMessage(console,
                  {"An unfinished change from an earlier run was found, but the saved game has",
                   "changed since; it was left as it is."});
      ShowWhereTheyAre(console, repair);
      return true;
    case RepairResult::kDamagedJournal:
      ShowMessage(console,
                  {"An unfinished change from an earlier run was found, but its journal could",
                   "not be read; the saved game was left as it is."});
      ShowWhereTheyAre(console, repair);
      return true;
    case RepairResult::kUnsafeStateDir:
      ShowMessage(console,
                  {"No journal was looked for: sgedit keeps its journal and backups in or below",
                   repair.directory, "It " + repair.reason + "."});
      return true;
    case RepairResult::kBusy:
      ShowMessage(console, {"Another sgedit is changing this saved game; try again in a moment."});
      return false;
    case RepairResult::kFailed:
      break;
  }
  ShowMessage(console, {"An unfinished change from an earlier run could not be undone:",
                        repair.reason + "."});
  return false;
}

}  // namespace

bool ReportRepair(Console& console, const RepairOutcome& repair) {
  const bool go_on = ShowOutcome(console, repair);
  ShowOtherFilesJournals(console, repair);
  return go_on;
}

}  // namespace sgedit
