// SPDX-License-Identifier: MIT

#include "store/restore.h"

#include <algorithm>
#include <random>

#include "savegame/save_file.h"
#include "store/file_digest.h"
#include "store/journal_file.h"
#include "store/lock_door.h"
#include "store/path_names.h"
#include "store/repair.h"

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

RestoreOutcome RestoreRefusal(const Refusal& refusal) {
  RestoreOutcome outcome(RestoreResult::kFailed, refusal.reason);
  outcome.directory = refusal.directory;
  switch (refusal.kind) {
    case Refusal::Kind::kNoStateDir:
      outcome.result = RestoreResult::kNoStateDir;
      break;
    case Refusal::Kind::kUnsafeDir:
      outcome.result = RestoreResult::kUnsafeStateDir;
      break;
    case Refusal::Kind::kBusy:
      outcome.result = RestoreResult::kBusy;
      break;
    case Refusal::Kind::kFailed:
      break;
  }
  return outcome;
}

// A tag no other restore uses at the same time: random, and the hidden file
// is made only where no file of that name is.
std::string RandomTag() {
  std::random_device random;
  const uint64_t value = (static_cast<uint64_t>(random()) << 32) ^ random();
  return HexDigits(value, 16);
}

class Restore {
 public:
  Restore(FileIo& io, const StateDirectory& state, const std::string& path)
      : io_(io), state_(state), path_(path), save_game_(io) {}

  RestoreOutcome Run(const std::string& backup) {
    if (!state_.Dir()) return {RestoreResult::kNoStateDir};
    // The backups are those of the path the user names; a link's target is
    // what is written.
    if (auto failure = io_.FollowLinks(path_, target_)) return {RestoreResult::kFailed, *failure};
    // Looked at, not made: a restore that finds no copy leaves no folder.
    const BackupFolderUse use = UseBackupFolder(io_, state_, path_, false);
    if (use.problem) return RestoreRefusal(RefusalOf(*use.problem));
    const platform::OwnPath& folder = use.folder;
    const std::vector<BackupCopy> copies = ListBackups(io_, folder, FileNameOf(path_));
    if (copies.empty()) {
      RestoreOutcome outcome(RestoreResult::kNoBackups);
      outcome.directory = folder.Full();
      return outcome;
    }
    const auto chosen = std::find_if(copies.begin(), copies.end(), [&](const BackupCopy& c) {
      return backup.empty() || c.name == FileNameOf(backup);
    });
    if (chosen == copies.end()) return {RestoreResult::kUnknownBackup, backup};
    RestoreOutcome outcome = Locked(*chosen, folder, copies);
    outcome.restored = *chosen;
    if (outcome.result == RestoreResult::kRestored && target_ != path_) {
      outcome.link_target = target_;
    }
    return outcome;
  }

 private:
  RestoreOutcome Locked(const BackupCopy& chosen, const platform::OwnPath& folder,
                        const std::vector<BackupCopy>& copies) {
    // Opened before the file as it is is backed up, so that the pruning of
    // the oldest copies cannot take it away.
    platform::File from;
    if (auto failure = io_.OpenOwnFile(chosen.path, platform::Access::kReadOnly, from)) {
      return {RestoreResult::kFailed, *failure};
    }
    DoorResult door = EnterByPath(io_, state_, target_);
    if (door.refusal) return RestoreRefusal(*door.refusal);
    RestoreOutcome outcome(RestoreResult::kRestored);
    std::optional<platform::FileStatus> backed_up;
    if (const auto& locked = door.lock->Status()) {
      if (auto failure = save_game_.OpenSaveGame(target_, platform::Access::kReadOnly)) {
        return {RestoreResult::kFailed, *failure};
      }
      // Replaced once more, after the door checked it: another sgedit's
      // restore would have had to wait for this lock, so only the game can.
      if (!save_game_.OpenedStatus().SameFile(*locked)) return {RestoreResult::kChangedMeanwhile};
      if (save_game_.OpenedStatus().names > 1) {
        RestoreOutcome refused(RestoreResult::kOtherNames);
        refused.names = save_game_.OpenedStatus().names;
        return refused;
      }
      if (UnfinishedChangeWaits(save_game_, state_)) return {RestoreResult::kJournalWaiting};
      if (auto refused = BackUpAsItIs(folder, copies, outcome)) return *refused;
      backed_up = save_game_.OpenedStatus();
    }
    if (auto refused = WriteInPlace(chosen, from, backed_up, outcome)) {
      // The backup of the file as it was stays, and is told of.
      refused->before = outcome.before;
      refused->before_is_new = outcome.before_is_new;
      return *refused;
    }
    return outcome;
  }

  std::optional<RestoreOutcome> BackUpAsItIs(const platform::OwnPath& folder,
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
    // The game saved while it was read: the copy is not of what is there.
    if (made.digest != digest) return RestoreOutcome(RestoreResult::kChangedMeanwhile);
    outcome.before = made;
    outcome.before_is_new = true;
    return std::nullopt;
  }

  // Whether the target is still as it was backed up (or still not there):
  // the game may have saved while the copy was written.
  bool TargetAsBackedUp(const std::optional<platform::FileStatus>& backed_up) {
    const auto now = io_.StatusOfPath(target_);
    if (!backed_up) return !now;
    const auto by_file = io_.StatusOf(save_game_.File());
    return now && now->SameFile(*backed_up) && by_file && by_file->Unchanged(*backed_up);
  }

  std::optional<RestoreOutcome> WriteInPlace(const BackupCopy& chosen, const platform::File& from,
                                             const std::optional<platform::FileStatus>& backed_up,
                                             RestoreOutcome& outcome) {
    platform::File to;
    std::string temp;
    platform::Failure created;
    for (int tries = 0; tries < 4; ++tries) {
      temp = StateDirectory::RestoreTempPath(target_, RandomTag());
      created = io_.CreateNew(temp, to);
      if (!created) break;
    }
    if (created) return RestoreOutcome(RestoreResult::kFailed, *created);
    bool intact = false;
    // The restored saved game keeps who owns it and who may read and write it.
    auto failure = backed_up ? io_.CopyAccessRights(target_, to) : std::nullopt;
    if (!failure) failure = CopyBackup(io_, from, chosen, to, intact);
    io_.Close(to);
    if (!failure && !intact) {
      io_.RemoveFile(temp);
      return RestoreOutcome(RestoreResult::kDamagedBackup);
    }
    if (!failure && !TargetAsBackedUp(backed_up)) {
      io_.RemoveFile(temp);
      return RestoreOutcome(RestoreResult::kChangedMeanwhile);
    }
    // Windows renames nothing over a file that is open; the lock stays.
    save_game_.CloseSaveGame();
    if (!failure) failure = io_.RenameFile(temp, target_);
    if (failure) {
      io_.RemoveFile(temp);
      return RestoreOutcome(RestoreResult::kFailed, *failure);
    }
    if (auto flushed = io_.FlushDirectory(DirectoryOf(target_))) outcome.not_flushed = *flushed;
    return std::nullopt;
  }

  FileIo& io_;
  const StateDirectory& state_;
  const std::string& path_;
  std::string target_;
  SaveGame save_game_;
};

}  // namespace

BackupListing ListBackupsOf(FileIo& io, const StateDirectory& state, const std::string& path) {
  BackupListing listing;
  if (!state.Dir()) {
    listing.result = BackupListing::Result::kNoStateDir;
    return listing;
  }
  const BackupFolderUse use = UseBackupFolder(io, state, path, false);
  listing.folder = use.folder.Full();
  if (const auto& problem = use.problem) {
    listing.result =
        problem->unsafe ? BackupListing::Result::kUnsafeStateDir : BackupListing::Result::kUnusable;
    listing.folder = problem->dir;
    listing.problem = problem->what;
    return listing;
  }
  listing.copies = ListBackups(io, use.folder, FileNameOf(path));
  if (!listing.copies.empty()) listing.digest_now = DigestOfSaveGameAt(io, path);
  return listing;
}

RestoreOutcome RestoreBackup(FileIo& io, const StateDirectory& state, const std::string& path,
                             const std::string& backup) {
  return Restore(io, state, path).Run(backup);
}

void RemoveRestoreLeftovers(FileIo& io, const StateDirectory& state, const std::string& path,
                            bool lock_held) {
  const std::string dir = DirectoryOf(path);
  const std::string name = FileNameOf(path);
  std::vector<std::string> leftovers;
  for (const auto& entry : io.ListDirectory(dir)) {
    if (StateDirectory::IsRestoreTempOf(entry.name, name)) {
      leftovers.push_back(dir + platform::kPathSeparator + entry.name);
    }
  }
  if (leftovers.empty()) return;
  std::optional<HeldLock> lock;
  if (!lock_held) {
    DoorResult door = EnterByPath(io, state, path);
    if (door.refusal) return;
    lock = std::move(door.lock);
  }
  for (const std::string& leftover : leftovers) io.RemoveFile(leftover);
  io.FlushDirectory(dir);
}

}  // namespace sgedit
