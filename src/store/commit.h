// SPDX-License-Identifier: MIT
// One confirmed change, made all or nothing, only on the file the screen was
// built from, and by one sgedit at a time:
//  1. the saved game's lock is taken through the door (store/lock_door.h:
//     another sgedit's commit is waited for a moment), and the state
//     directory's parts are there and the user's alone; everything below
//     runs under the lock;
//  2. the path must still name the open file, unchanged since it was opened
//     or since this program's own last commit, and every byte the change
//     overwrites must still hold the value the screen was built from;
//  3. the first commit after an open backs the whole file up, unless the
//     newest backup holds the same bytes; the old and new bytes, with the
//     file's identity and the digest of its whole content, go to a rollback
//     journal, flushed;
//  4. right before the first write, the file's status and the pages to be
//     written are checked again;
//  5. the bytes are written in as few writes as their layout allows, the
//     file flushed, and its status after the flush must be the one its
//     writes left, the written bytes read back as written; only then is the
//     journal marked spent (the moment the change is made).
// A failure in 5 writes the old bytes back. A journal left by a commit that
// was cut short is undone when the file is opened again, when the file is
// still the very one it was cut short in.
#pragma once

#include <string>
#include <utility>

#include "savegame/save_file.h"
#include "store/change_set.h"
#include "store/state_directory.h"
#include "store/write_record.h"

namespace sgedit {

enum class CommitResult {
  kWritten,
  // Nothing was written:
  kFileChanged,     // the file was replaced or changed since it was opened
  kUnreadable,      // a read failed, so the screen may have shown wrong values
  kOutsideFile,     // a byte lies outside the file
  kBusy,            // another sgedit was changing the saved game all the while
  kUnsafeStateDir,  // a directory of the state directory is not the user's alone
  kNoLock,          // the lock could not be taken
  kNoBackup,        // the backup could not be written
  kNoJournal,       // the journal could not be written
  // The writes failed, or the file was changed while they ran:
  kRolledBack,     // the old bytes are back, as read back from the file
  kLeftForRepair,  // the old bytes could not be written back; the journal stays
};

struct CommitOutcome {
  CommitOutcome(CommitResult r, std::string why = "", std::string dir = "")
      : result(r), reason(std::move(why)), directory(std::move(dir)) {}

  CommitResult result;
  // The system's reason, when there is one; what makes the directory unsafe.
  std::string reason;
  // The state directory's part that could not be used.
  std::string directory;
};

// Commits the changes to the open saved game; record is this open's own.
CommitOutcome CommitChanges(SaveGame& save_game, WriteRecord& record, const StateDirectory& state,
                            const ChangeSet& changes);

}  // namespace sgedit
