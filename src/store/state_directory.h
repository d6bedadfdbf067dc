// SPDX-License-Identifier: MIT
// The editor's own files, kept in the user's state directory and never in
// the game's SAVEGAME directory (the game reads that one): the locks that
// keep two sgedits from changing one saved game at once, the journal of a
// commit under way and the journals kept aside, and the backups of the saved
// games. Every name of theirs is made here, and so is the hidden file a
// restore writes beside a saved game.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit {

// How long a writer waits for another sgedit's commit to the same saved game
// to end before it gives up: commits take milliseconds, so only one stuck on
// a slow disk or stopped in a debugger is still running then.
inline constexpr std::chrono::milliseconds kLockWait{2000};

struct DirectoryProblem {
  std::string dir;
  // The system's reason, or, as a sentence part, what makes it unsafe and
  // what it must be ("is a symbolic link; it must be a directory only you
  // can write").
  std::string what;
  bool unsafe = false;
};

class StateDirectory {
 public:
  // dir is nothing when the environment names no state directory; then
  // nothing can be written, and the writer says why.
  explicit StateDirectory(std::optional<std::string> dir,
                          std::chrono::milliseconds lock_wait = kLockWait)
      : dir_(std::move(dir)), lock_wait_(lock_wait) {}

  const std::optional<std::string>& Dir() const { return dir_; }
  std::chrono::milliseconds LockWait() const { return lock_wait_; }

  // The directories below it; only for a state directory that is there.
  platform::OwnPath JournalDir() const { return Below("journal"); }
  platform::OwnPath LockDir() const { return Below("locks"); }
  platform::OwnPath BackupDir() const { return Below("backups"); }

  // locks/DEV-INO.lock: the lock of the saved game with this identity, so
  // that every path to the file finds the same one.
  platform::OwnPath LockPath(const platform::FileStatus& save_game) const;
  // locks/DEV-INO-NAME.absent.lock: the lock of a saved game that does not
  // exist yet, named by its directory's identity and a hash of its name.
  platform::OwnPath AbsentLockPath(const platform::FileStatus& directory,
                                   std::string_view name) const;
  // journal/DEV-INO.journal: the journal of a commit to the saved game with
  // this identity.
  platform::OwnPath JournalPath(const platform::FileStatus& save_game) const;
  // JOURNAL.kept-STAMP: the name a journal that cannot be applied is kept
  // under (a number after it when that is taken).
  static platform::OwnPath KeptJournalPath(const platform::OwnPath& journal,
                                           const std::string& stamp, int n);
  // The folder of backups/ that holds the copies of the saved game at this
  // path: the directory's last two names with a 64-bit hash of its whole
  // path, so that two games' GAME1.SAV never share one (store/backup.h
  // checks the directory the folder records before it is used).
  platform::OwnPath BackupFolder(FileIo& io, const std::string& save_game_path) const;
  // The name earlier versions gave it, with 32 bits of the hash.
  platform::OwnPath ShortHashBackupFolder(FileIo& io, const std::string& save_game_path) const;
  // .NAME.sgedit-restore-TAG beside the saved game: hidden, so that the list
  // of saved games never shows it; tag makes it this restore's own.
  static std::string RestoreTempPath(const std::string& save_game_path, std::string_view tag);
  static bool IsRestoreTempOf(std::string_view entry, std::string_view save_game_name);

  // Makes sure that every directory from the state directory down to dir,
  // which lies below it or is it, exists and is the user's alone: a link or
  // a directory others can write there would let another user point the
  // journal or the backups at any file (as ssh refuses a ~/.ssh that others
  // can write). One that is missing is created, and its parent flushed, so
  // that its name survives a crash.
  std::optional<DirectoryProblem> Prepare(FileIo& io, const platform::OwnPath& dir) const;
  // The same check, creating nothing: for those that only read (the repair
  // on open, --check). A missing directory is no problem; it holds nothing.
  std::optional<DirectoryProblem> Check(FileIo& io, const platform::OwnPath& dir) const;
  // The part of both for the directories above the state directory, which
  // the walk to sgedit's own files opens by path: none may be one that
  // anyone can write without the sticky bit.
  std::optional<DirectoryProblem> CheckAbove(FileIo& io) const;

 private:
  platform::OwnPath Below(const char* name) const { return {dir_.value_or(""), {name}}; }

  std::optional<std::string> dir_;
  std::chrono::milliseconds lock_wait_;
};

}  // namespace sgedit
