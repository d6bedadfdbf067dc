// SPDX-License-Identifier: MIT
// Putting a backup back: under the saved game's lock, never while a journal
// of it waits, and only after the file as it is has been backed up too. The
// copy is written to a passing file beside the saved game, flushed, renamed
// over it and the directory flushed, so that a crash leaves the old file or
// the restored one.
#pragma once

#include <optional>
#include <string>

#include "platform/file_io.h"
#include "store/backup.h"
#include "store/state_store.h"

namespace sgedit {

enum class RestoreResult {
  kRestored,
  // Nothing was changed:
  kNoStateDir,
  kUnsafeStateDir,
  kNoBackups,
  kUnknownBackup,   // no backup of the saved game has that name
  kBusy,            // another sgedit is changing the saved game
  kJournalWaiting,  // a change cut short waits to be undone or kept aside by an open
  kDamagedBackup,   // the copy no longer holds the bytes its name says
  kFailed,          // the system's reason; the saved game is as it was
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
  // kRestored: set when the directory could not be flushed after the rename,
  // so that a crash soon after may still bring the old file back.
  std::string not_flushed;
};

// The passing file a restore writes beside the saved game: hidden, so that
// the list of saved games never shows it.
std::string RestoreTempPath(const std::string& save_game_path);

// Puts the backup named `backup` (a name as --backups lists it, or a path
// ending in one) of the saved game at path back; the newest when empty.
RestoreOutcome RestoreBackup(FileIo& io, const StateStore& state, const std::string& path,
                             const std::string& backup);

}  // namespace sgedit
