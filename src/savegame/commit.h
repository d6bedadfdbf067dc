// One confirmed change, made all or nothing, and only on the file the screen
// was built from:
//  1. the path must still name the open file, unchanged since it was opened
//     or since this program's own last commit, and every byte the change
//     overwrites must still hold the value the screen was built from;
//  2. the whole file is copied to the backups before the first change of the
//     run, and the old and new bytes go to a rollback journal, flushed;
//  3. the bytes are written in as few writes as their layout allows, then
//     flushed;
//  4. the path must still name the open file, with its length unchanged;
//     only then is the journal marked spent (the moment the change is made).
// A failure in 3 or 4 writes the old bytes back. A journal left by a commit
// that was cut short is undone when the file is opened again.
#pragma once

#include <string>
#include <utility>

#include "savegame/change_set.h"
#include "savegame/save_file.h"
#include "savegame/state_store.h"

namespace sgedit {

enum class CommitResult {
  kWritten,
  // Nothing was written:
  kFileChanged,  // the file was replaced or changed since it was opened
  kUnreadable,   // a read failed, so the screen may have shown wrong values
  kOutsideFile,  // a byte lies outside the file
  kNoBackup,     // the backup could not be written
  kNoJournal,    // the journal could not be written
  // The writes failed, or the file was replaced while they ran:
  kRolledBack,     // the old bytes are back
  kLeftForRepair,  // the old bytes could not be written back; the journal stays
};

struct CommitOutcome {
  CommitOutcome(CommitResult r, std::string why = "", std::string dir = "")
      : result(r), reason(std::move(why)), directory(std::move(dir)) {}

  CommitResult result;
  // The system's reason, when there is one.
  std::string reason;
  // The state directory's part that could not be written (kNoBackup, kNoJournal).
  std::string directory;
};

CommitOutcome CommitChanges(SaveGame& save_game, StateStore& state, const ChangeSet& changes);

enum class RepairResult {
  kNothingToRepair,
  kUndone,     // an unfinished change was undone
  kLeftAlone,  // a journal is there, but the file has changed otherwise since
  kFailed,     // undoing it failed; the journal stays
};

struct RepairOutcome {
  RepairOutcome(RepairResult r, std::string why = "") : result(r), reason(std::move(why)) {}

  RepairResult result;
  std::string reason;
};

// Looks for the journal of a commit to this file that was cut short. When
// every byte it names holds its old or its new value, the old ones are
// written back and the journal is removed. Call right after opening.
RepairOutcome RepairUnfinishedCommit(SaveGame& save_game, const StateStore& state);

// Whether a journal of an unfinished commit to this file is waiting.
bool HasUnfinishedCommit(const SaveGame& save_game, const StateStore& state);

// Removes the journal files this run's commits left spent; call when the
// saved game is closed. A journal that still describes a change is kept.
void RemoveSpentJournals(StateStore& state, FileIo& io);

}  // namespace sgedit
