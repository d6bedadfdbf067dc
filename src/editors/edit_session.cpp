// SPDX-License-Identifier: MIT

#include "editors/edit_session.h"

#include <string>
#include <vector>

#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/screen.h"
#include "store/commit.h"

namespace sgedit {
namespace {

std::vector<std::string> Explain(const CommitOutcome& outcome) {
  switch (outcome.result) {
    case CommitResult::kWritten:
      return {};
    case CommitResult::kFileChanged:
      return {"The saved game was replaced or changed since it was opened; nothing was written.",
              "Choose Edit New File to open it again."};
    case CommitResult::kUnreadable:
      return {"The saved game could not be read, so nothing was written:", outcome.reason + "."};
    case CommitResult::kOutsideFile:
      return {"The changes could not be written to the saved game:",
              outcome.reason + "; nothing was written."};
    case CommitResult::kBusy:
      return {"Another sgedit is changing this saved game; nothing was written."};
    case CommitResult::kUnsafeStateDir:
      return {"Nothing was written: sgedit keeps its journal and backups in or below",
              PathLine("", outcome.directory, Screen::kColumns), "It " + outcome.reason + "."};
    case CommitResult::kNoLock:
      return {"Nothing was written: the saved game could not be locked in",
              PathLine("", outcome.directory, Screen::kColumns), outcome.reason + "."};
    case CommitResult::kNoBackup:
      return {"Nothing was written: the saved game could not be backed up in",
              PathLine("", outcome.directory, Screen::kColumns), outcome.reason + "."};
    case CommitResult::kNoJournal:
      if (outcome.directory.empty()) {
        return {"Nothing was written: there is no state directory for the journal.",
                "Set XDG_STATE_HOME or HOME to a directory of your own."};
      }
      return {"Nothing was written: the journal could not be written in",
              PathLine("", outcome.directory, Screen::kColumns), outcome.reason + "."};
    case CommitResult::kRolledBack:
      return {"The changes could not be written to the saved game:", outcome.reason + ".",
              "The saved game was left as it was."};
    case CommitResult::kChangedWhileWritten:
      return {"Another program changed the saved game while it was written.",
              std::to_string(outcome.put_back) + " of the " + std::to_string(outcome.altered) +
                  " bytes it changed went back; the rest are that program's.",
              outcome.newest_backup.empty()
                  ? std::string("There is no backup of this saved game.")
                  : PathLine("The newest backup: ", outcome.newest_backup, Screen::kColumns)};
    case CommitResult::kLeftForRepair:
      return {"The changes could not be written to the saved game:", outcome.reason + ".",
              "The saved game may be partly changed; it will be repaired when next opened."};
  }
  return {};
}

}  // namespace

bool EditSession::Commit(Console& console, const ChangeSet& changes) {
  // A file changed since it was opened is told of at once, without waiting
  // for its digest, which may take long on a slow disk and would be of no
  // use.
  if (digest_ && StillAsKnown(save_game_, record_)) {
    record_.KnowDigest(save_game_, digest_->Wait());
    digest_.reset();
  }
  const CommitOutcome outcome = CommitChanges(save_game_, record_, state_, changes);
  if (outcome.result == CommitResult::kWritten) return true;
  ShowMessage(console, Explain(outcome));
  return false;
}

}  // namespace sgedit
