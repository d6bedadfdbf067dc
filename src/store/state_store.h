// SPDX-License-Identifier: MIT
// The editor's own files, kept in the user's state directory and never in
// the game's SAVEGAME directory (the game reads that one): the journal of a
// commit under way, the lock that keeps two sgedits from changing one saved
// game at once, and the backups of the saved games. Also remembers which
// journal files this run wrote.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace sgedit {

// How long a commit waits for another sgedit's commit to the same saved game
// to end before it gives up: commits take milliseconds, so only one stuck on
// a slow disk or stopped in a debugger is still running then.
inline constexpr std::chrono::milliseconds kLockWait{2000};

class StateStore {
 public:
  // dir is nothing when the environment names no state directory; then no
  // commit can be made, and the commit says why.
  explicit StateStore(std::optional<std::string> dir,
                      std::chrono::milliseconds lock_wait = kLockWait)
      : dir_(std::move(dir)), lock_wait_(lock_wait) {}

  const std::optional<std::string>& Dir() const { return dir_; }
  // All empty when there is no state directory.
  std::string JournalDir() const { return Below("journal"); }
  std::string LockDir() const { return Below("locks"); }
  std::string BackupDir() const { return Below("backups"); }

  std::chrono::milliseconds LockWait() const { return lock_wait_; }

  // The journal files this run has written, to be removed once spent.
  void RememberJournal(const std::string& path) { journals_.insert(path); }
  std::set<std::string> TakeJournals() {
    flushed_names_.clear();
    return std::exchange(journals_, {});
  }
  // Whether this run flushed the journal's name in its directory since the
  // journals were last taken: then it survives a power cut.
  bool JournalNameFlushed(const std::string& path) const { return flushed_names_.count(path) != 0; }
  void MarkJournalNameFlushed(const std::string& path) { flushed_names_.insert(path); }

 private:
  std::string Below(const char* name) const {
    return dir_ ? *dir_ + platform::kPathSeparator + name : std::string();
  }

  std::optional<std::string> dir_;
  std::chrono::milliseconds lock_wait_;
  std::set<std::string> journals_;
  std::set<std::string> flushed_names_;
};

}  // namespace sgedit
