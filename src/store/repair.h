// SPDX-License-Identifier: MIT
// What a journal left behind stands for, and the repair of a commit that was
// cut short. A journal is undone only on the very file it was cut short in:
// the same identity and length, and, with the journal's old bytes put back,
// exactly the digest the file had before that commit. A journal that does not
// fit is never applied and never removed: it is kept aside, and the user is
// told where it and the newest backup are.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "savegame/save_file.h"
#include "store/state_directory.h"
#include "store/write_record.h"

namespace sgedit {

enum class RepairResult {
  kNothingToRepair,  // no journal, a spent one, or one whose bytes all hold their old values
  kUndone,           // old bytes were written back
  kKeptWhole,        // a change whose commit never said it was made is whole in the file: kept
  kChangedSince,     // the file changed since the commit: left as it is, the journal kept aside
  kDamagedJournal,   // the journal could not be decoded: kept aside, the file left as it is
  kBusy,             // another sgedit is changing the saved game: nothing was repaired
  kUnsafeStateDir,   // the journal's directory is not the user's alone: not looked at
  kFailed,           // reading or undoing failed; the journal stays
};

struct RepairOutcome {
  RepairOutcome(RepairResult r, std::string why = "") : result(r), reason(std::move(why)) {}

  RepairResult result;
  // The system's reason (kFailed); what makes the directory unsafe.
  std::string reason;
  // kUnsafeStateDir: the directory.
  std::string directory;
  // kChangedSince, kDamagedJournal: where the journal was kept, and the
  // newest backup of the saved game (empty when there is none).
  std::string kept_journal;
  std::string newest_backup;
  // Whole journals of changes to this path cut short in another file than
  // the one there now (it was replaced since): never applied, never removed.
  std::vector<std::string> other_files_journals;
};

// Looks for the journal of a commit to this file that was cut short and, when
// it fits the file, undoes it, under the saved game's lock. Call right after
// opening, with the open's record; a saved game whose lock another sgedit
// holds is not repaired, and neither is one that the path no longer names.
RepairOutcome RepairUnfinishedCommit(SaveGame& save_game, WriteRecord& record,
                                     const StateDirectory& state);

enum class JournalState {
  kNone,            // no journal, or a spent one
  kWouldUndo,       // the editor would undo it when it opens the file
  kNothingToUndo,   // its bytes all hold their old values: removed on open
  kMadeWhole,       // its change is whole in the file: kept, the journal removed on open
  kChangedSince,    // the file changed since: the editor would keep it aside
  kDamaged,         // it cannot be decoded: the editor would keep it aside
  kInUse,           // another sgedit is changing the saved game right now
  kUnsafeStateDir,  // the journal's directory is not the user's alone
  kUnreadable,      // the system failed to read it or the file
};

struct JournalInspection {
  JournalInspection(JournalState s = JournalState::kNone, std::string why = "")
      : state(s), detail(std::move(why)) {}

  JournalState state;
  // kUnsafeStateDir: the directory and what is wrong; kUnreadable: the reason.
  std::string detail;
  // As RepairOutcome's: journals of this path made for another file.
  std::vector<std::string> other_files_journals;
};

// What the repair would find, changing nothing and taking no lock (--check).
JournalInspection InspectJournal(SaveGame& save_game, const StateDirectory& state);

// Whether a journal of the open file stands for a change the repair would
// undo or keep aside: one cut short, or one that no longer fits the file.
// A finished change, or a spent journal, is none. For a caller that holds
// the saved game's lock (the restore).
bool UnfinishedChangeWaits(SaveGame& save_game, const StateDirectory& state);

// Settles the journal files this open's commits wrote, when the saved game
// is closed: the changes made go to the history (store/history.h), and a
// file that holds none is removed. Each is read and settled under the lock
// of the saved game it is named after, so that a commit of another sgedit,
// which may use the same file, never writes into one that is being moved;
// a file whose last journal may still describe a change cut short, or whose
// lock another sgedit holds, is left for the repair.
void SettleJournals(WriteRecord& record, FileIo& io, const StateDirectory& state);

}  // namespace sgedit
