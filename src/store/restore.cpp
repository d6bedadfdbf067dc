// SPDX-License-Identifier: MIT

#include "store/restore.h"

#include <algorithm>

#include "savegame/save_file.h"
#include "store/file_digest.h"
#include "store/journal_file.h"
#include "store/own_directory.h"
#include "store/path_names.h"
#include "store/save_game_lock.h"

namespace sgedit {
namespace {

// Copies the open backup into the new file `to`, and tells whether what was
// copied has the digest the backup's name gives.
platform::Failure CopyBackup(FileIo& io, const platform::File& from, const BackupCopy& copy,
                             const platform::File& to, bool& intact) {
  const auto status = io.StatusOf(from);
  if (!status) return "The system gave no status of the backup";
  uint64_t digest = 0;
  if (auto failure = CopyWithDigest(io, from, status->length, to, digest)) return failure;
  intact = digest == copy.digest;
  return std::nullopt;
}

class Restore {
 public:
  Restore(FileIo& io, const StateStore& state, const std::string& path)
      : io_(io), state_(state), path_(path), save_game_(io) {}

  RestoreOutcome Run(const std::string& backup) {
    if (!state_.Dir()) return {RestoreResult::kNoStateDir};
    const std::string folder = BackupFolder(io_, state_, path_);
    for (const std::string& dir : {state_.LockDir(), folder}) {
      if (auto problem = PrepareOwnDirectory(io_, *state_.Dir(), dir)) {
        RestoreOutcome outcome(
            problem->unsafe ? RestoreResult::kUnsafeStateDir : RestoreResult::kFailed,
            problem->what);
        outcome.directory = problem->dir;
        return outcome;
      }
    }
    const std::vector<BackupCopy> copies = ListBackups(io_, folder, FileNameOf(path_));
    if (copies.empty()) {
      RestoreOutcome outcome(RestoreResult::kNoBackups);
      outcome.directory = folder;
      return outcome;
    }
    const auto chosen = std::find_if(copies.begin(), copies.end(), [&](const BackupCopy& c) {
      return backup.empty() || c.name == FileNameOf(backup);
    });
    if (chosen == copies.end()) return {RestoreResult::kUnknownBackup, backup};
    RestoreOutcome outcome = Locked(*chosen, folder, copies);
    outcome.restored = *chosen;
    return outcome;
  }

 private:
  RestoreOutcome Locked(const BackupCopy& chosen, const std::string& folder,
                        const std::vector<BackupCopy>& copies) {
    // Opened before the file as it is is backed up, so that the pruning of
    // the oldest copies cannot take it away.
    platform::File from;
    if (auto failure = io_.OpenOwnFile(chosen.path, platform::Access::kReadOnly, from)) {
      return {RestoreResult::kFailed, *failure};
    }
    RestoreOutcome outcome(RestoreResult::kRestored);
    if (io_.StatusOfPath(path_)) {
      if (auto failure = save_game_.OpenSaveGame(path_, platform::Access::kReadOnly)) {
        return {RestoreResult::kFailed, *failure};
      }
      std::string failure;
      switch (lock_.Take(io_, state_, save_game_.KnownStatus(), failure)) {
        case LockResult::kTaken:
          break;
        case LockResult::kBusy:
          return {RestoreResult::kBusy};
        case LockResult::kFailed:
          return {RestoreResult::kFailed, failure};
      }
      if (JournalWaits()) return {RestoreResult::kJournalWaiting};
      if (auto refused = BackUpAsItIs(folder, copies, outcome)) return *refused;
      // Windows renames nothing over a file that is open; the lock stays.
      save_game_.CloseSaveGame();
    }
    if (auto failure = WriteInPlace(chosen, from, outcome)) return *failure;
    return outcome;
  }

  bool JournalWaits() {
    const std::string journal = JournalPath(state_, save_game_.KnownStatus());
    if (!io_.StatusOfPath(journal)) return false;
    DecodedJournal decoded;
    return ReadJournal(io_, journal, save_game_.SaveGameLength(), decoded).has_value() ||
           decoded.kind != JournalKind::kSpent;
  }

  std::optional<RestoreOutcome> BackUpAsItIs(const std::string& folder,
                                             const std::vector<BackupCopy>& copies,
                                             RestoreOutcome& outcome) {
    uint64_t digest = 0;
    if (auto failure = DigestOfFile(io_, save_game_.File(), save_game_.SaveGameLength(), digest)) {
      return RestoreOutcome(RestoreResult::kFailed, *failure);
    }
    // The same bytes in any copy can be put back as they are.
    const auto same = std::find_if(copies.begin(), copies.end(),
                                   [digest](const BackupCopy& c) { return c.digest == digest; });
    if (same != copies.end()) {
      outcome.before = *same;
      return std::nullopt;
    }
    BackupCopy made;
    if (auto failure = BackUpSaveGame(save_game_, folder, BackupStamp(), made)) {
      return RestoreOutcome(RestoreResult::kFailed, *failure);
    }
    outcome.before = made;
    outcome.before_is_new = true;
    return std::nullopt;
  }

  std::optional<RestoreOutcome> WriteInPlace(const BackupCopy& chosen, const platform::File& from,
                                             RestoreOutcome& outcome) {
    const std::string temp = RestoreTempPath(path_);
    // A passing file left by a restore cut short; this one holds the lock.
    io_.RemoveFile(temp);
    platform::File to;
    if (auto failure = io_.CreateNew(temp, to))
      return RestoreOutcome(RestoreResult::kFailed, *failure);
    bool intact = false;
    // The restored saved game keeps who may read and write it.
    auto failure = io_.StatusOfPath(path_) ? io_.CopyAccessRights(path_, to) : std::nullopt;
    if (!failure) failure = CopyBackup(io_, from, chosen, to, intact);
    to.Close();
    if (!failure && !intact) {
      io_.RemoveFile(temp);
      return RestoreOutcome(RestoreResult::kDamagedBackup);
    }
    if (!failure) failure = io_.RenameFile(temp, path_);
    if (failure) {
      io_.RemoveFile(temp);
      return RestoreOutcome(RestoreResult::kFailed, *failure);
    }
    if (auto flushed = io_.FlushDirectory(DirectoryOf(path_))) outcome.not_flushed = *flushed;
    return std::nullopt;
  }

  FileIo& io_;
  const StateStore& state_;
  const std::string& path_;
  SaveGame save_game_;
  SaveGameLock lock_;
};

}  // namespace

std::string RestoreTempPath(const std::string& save_game_path) {
  const std::string name = FileNameOf(save_game_path);
  return save_game_path.substr(0, save_game_path.size() - name.size()) + "." + name +
         ".sgedit-restore";
}

RestoreOutcome RestoreBackup(FileIo& io, const StateStore& state, const std::string& path,
                             const std::string& backup) {
  return Restore(io, state, path).Run(backup);
}

}  // namespace sgedit
