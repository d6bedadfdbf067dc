// SPDX-License-Identifier: MIT
// The backups of the saved games: whole copies, taken before the first
// commit after each open unless the newest copy already holds the same
// bytes. Each game directory has a folder of its own in the state
// directory's backups/ (StateDirectory::BackupFolder, UseBackupFolder), and each copy is named
// NAME.YYYYMMDD-HHMMSS.SEQ.DIGEST: the local time it was taken, a number one higher than any copy
// before it (so that the order is the order they were taken, whatever the clock did), and the
// digest of its bytes. The newest kKeptBackups copies of each saved game are kept.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "savegame/save_file.h"
#include "store/path_names.h"
#include "store/state_directory.h"

namespace sgedit {

inline constexpr size_t kKeptBackups = 20;

struct BackupCopy {
  std::string name;  // within its folder
  platform::OwnPath path;
  std::string stamp;  // YYYYMMDD-HHMMSS
  uint64_t sequence = 0;
  uint64_t digest = 0;
};

// The folder that holds the backups of the saved game at path, ready for
// use. It records the directory it belongs to (in .directory, written when
// the folder is first used to back up); one that records another directory
// is refused (problem), and nothing is listed, pruned or restored from it. A
// folder an earlier version made under the shorter name is taken over.
// With make, a missing folder is made; without, a missing one is simply not
// there (no copies).
struct BackupFolderUse {
  platform::OwnPath folder;
  std::optional<DirectoryProblem> problem;
};
BackupFolderUse UseBackupFolder(FileIo& io, const StateDirectory& state,
                                const std::string& save_game_path, bool make);

// The saved game's copies in folder, newest first.
std::vector<BackupCopy> ListBackups(FileIo& io, const platform::OwnPath& folder,
                                    const std::string& file_name);

// Copies the whole saved game into folder (which must exist) under stamp,
// the time as YYYYMMDD-HHMMSS. The copy is written under a passing name
// ending in .partial, locked while it is written (so that another sgedit's
// cleanup leaves it alone), flushed, renamed, the folder flushed, and found
// there with its length before this returns. Then copies beyond the newest
// kKeptBackups, and .partial copies that nobody is writing, are removed; the
// new one is never among them. made describes the copy, with the digest of
// the bytes copied.
platform::Failure BackUpSaveGame(SaveGame& save_game, const platform::OwnPath& folder,
                                 const std::string& stamp, BackupCopy& made);

// Removes the saved game's copies in folder beyond the newest kKeptBackups,
// but never the one at kept (the copy just made), and the .partial copies
// that nobody is writing (their writer's lock went with it).
void PruneBackups(FileIo& io, const platform::OwnPath& folder, const std::string& file_name,
                  const std::optional<platform::OwnPath>& kept = std::nullopt);

// The local time now as YYYYMMDD-HHMMSS.
std::string BackupStamp();

}  // namespace sgedit
