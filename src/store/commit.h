// SPDX-License-Identifier: MIT
// One confirmed change, made all or nothing, only on the file the screen was
// built from, and by one sgedit at a time: under the saved game's lock
// (store/lock_door.h), after a backup and a flushed rollback journal, its
// bytes read back once flushed. The protocol, step by step, is written once:
// docs/ARCHITECTURE.md, "The commit".
#pragma once

#include <cstdint>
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
  // Another program changed the file after the writes: of the bytes this
  // change wrote, those that still held its values were put back, the
  // others keep that program's; the journal is kept aside.
  kChangedWhileWritten,
};

struct CommitOutcome {
  CommitOutcome(CommitResult r, std::string why = "", std::string dir = "")
      : result(r), reason(std::move(why)), directory(std::move(dir)) {}

  CommitResult result;
  // The system's reason, when there is one; what makes the directory unsafe.
  std::string reason;
  // The state directory's part that could not be used.
  std::string directory;
  // kChangedWhileWritten: how many of the bytes the change altered were put
  // back, of how many, and the newest backup (empty when there is none).
  int64_t put_back = 0;
  int64_t altered = 0;
  std::string newest_backup;
};

// Whether the path still names the open file, exactly as this open's record
// knows it; a commit on anything else writes nothing. Two statuses: cheap
// enough to ask before waiting for anything.
bool StillAsKnown(SaveGame& save_game, WriteRecord& record);

// Commits the changes to the open saved game; record is this open's own.
CommitOutcome CommitChanges(SaveGame& save_game, WriteRecord& record, const StateDirectory& state,
                            const ChangeSet& changes);

}  // namespace sgedit
