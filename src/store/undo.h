// SPDX-License-Identifier: MIT
// Taking back the newest change of a saved game that the file still holds,
// one at a time: the change before it on the next run, and so on.
#pragma once

#include "savegame/save_file.h"
#include "store/commit.h"
#include "store/journal.h"
#include "store/state_directory.h"
#include "store/write_record.h"

namespace sgedit {

enum class UndoResult {
  kTookBack,      // the file is as it was before the change
  kNothingLeft,   // every change in the history is taken back already, or there is none
  kChangedSince,  // the file no longer has the change's after-digest: nothing was written
  kUnreadable,    // the file could not be read for its digest
  kNotWritten,    // the undo's own commit wrote nothing (commit says why)
};

struct UndoOutcome {
  UndoResult result = UndoResult::kNothingLeft;
  Journal change;  // the change taken back, or found no longer held
  CommitOutcome commit{CommitResult::kWritten};
  std::string reason;  // kUnreadable
};

// Takes back the newest change in the open saved game's history that no
// undo took back yet (undos themselves are stepped past), when the file's
// digest is that change's after-digest: then nothing else changed it since,
// and its old bytes go back as a commit of their own, journalled, backed up
// and flushed like any, which the history keeps as an undo of it.
UndoOutcome UndoNewestChange(SaveGame& save_game, WriteRecord& record, const StateDirectory& state);

}  // namespace sgedit
