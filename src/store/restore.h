// SPDX-License-Identifier: MIT
// Putting a backup back: under the saved game's lock (through the door, also
// for a saved game that does not exist), never while a journal of it waits,
// and only after the file as it is has been backed up too. The copy is
// written to a hidden file of this restore's own beside the saved game,
// flushed, renamed over it and the directory flushed, so that a crash leaves
// the old file or the restored one. The restored file keeps the owner, the
// group and the permissions the saved game had (a new one gets those of any
// new file of the user's); a saved game that is a symbolic link stays one,
// and the file it leads to is restored. A saved game with a second name (a
// hard link) is not restored: a new file in its place would leave the other
// name with the old bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "store/backup.h"
#include "store/state_directory.h"

namespace sgedit {

enum class RestoreResult {
  kRestored,
  // Nothing was changed:
  kNoStateDir,
  kUnsafeStateDir,
  kNoBackups,
  kUnknownBackup,     // no backup of the saved game has that name
  kBusy,              // another sgedit is changing the saved game
  kJournalWaiting,    // a change cut short waits to be undone or kept aside by an open
  kDamagedBackup,     // the copy no longer holds the bytes its name says
  kOtherNames,        // the saved game has other names (hard links): `names` of them
  kChangedMeanwhile,  // the game saved while the copy was written
  kFailed,            // the system's reason; the saved game is as it was
};

struct RestoreOutcome {
  RestoreOutcome(RestoreResult r, std::string why = "") : result(r), reason(std::move(why)) {}

  RestoreResult result;
  std::string reason;
  std::string directory;  // kUnsafeStateDir, kNoBackups: the directory
  BackupCopy restored;    // the copy that was, or would have been, put back
  // The backup of the saved game as it was before the restore: a new one, or
  // one that held the same bytes; nothing when there was no file.
  std::optional<BackupCopy> before;
  bool before_is_new = false;
  // kRestored: the file that was written, when the saved game is a symbolic
  // link to it; empty otherwise.
  std::string link_target;
  uint32_t names = 1;  // kOtherNames
  // kRestored: set when the directory could not be flushed after the rename,
  // so that a crash soon after may still bring the old file back.
  std::string not_flushed;
};

// The backups of the saved game at path, newest first, beside the digest of
// the file as it is now (--backups).
struct BackupListing {
  enum class Result { kListed, kNoStateDir, kUnsafeStateDir, kUnusable };
  Result result = Result::kListed;
  std::string folder;
  std::vector<BackupCopy> copies;
  std::optional<uint64_t> digest_now;  // nothing when the file cannot be read
  std::string problem;                 // kUnsafeStateDir, kUnusable: what is wrong with folder
};
BackupListing ListBackupsOf(FileIo& io, const StateDirectory& state, const std::string& path);

// Puts the backup named `backup` (a name as --backups lists it, or a path
// ending in one) of the saved game at path back; the newest when empty.
RestoreOutcome RestoreBackup(FileIo& io, const StateDirectory& state, const std::string& path,
                             const std::string& backup);

// Removes the hidden files that restores of the saved game at path left
// beside it when they were killed (StateDirectory::RestoreTempPath): a whole
// copy of a saved game each. A restore writes one only under the saved
// game's lock, so one found under that lock is nobody's. The caller passes
// lock_held when it holds the lock already; else it is taken here, and
// nothing is removed while another sgedit holds it.
void RemoveRestoreLeftovers(FileIo& io, const StateDirectory& state, const std::string& path,
                            bool lock_held);

}  // namespace sgedit
