// The editor's own files, kept in the user's state directory and never in
// the game's SAVEGAME directory (the game reads that one): the journal of a
// commit under way and the backups of the saved games. Also remembers which
// files have been backed up in this run.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>

#include "platform/file_system.h"

namespace sgedit {

class StateStore {
 public:
  // dir is nothing when the environment names no state directory; then no
  // commit can be made, and the commit says why.
  explicit StateStore(std::optional<std::string> dir) : dir_(std::move(dir)) {}

  const std::optional<std::string>& Dir() const { return dir_; }
  // Both empty when there is no state directory.
  std::string JournalDir() const { return Below("journal"); }
  std::string BackupDir() const { return Below("backups"); }

  bool BackedUp(const platform::FileStatus& status) const {
    return backed_up_.count({status.device, status.file_id}) != 0;
  }
  void MarkBackedUp(const platform::FileStatus& status) {
    backed_up_.insert({status.device, status.file_id});
  }

  // The journal files this run has written, to be removed once spent.
  void RememberJournal(const std::string& path) { journals_.insert(path); }
  std::set<std::string> TakeJournals() { return std::exchange(journals_, {}); }

 private:
  std::string Below(const char* name) const {
    return dir_ ? *dir_ + platform::kPathSeparator + name : std::string();
  }

  std::optional<std::string> dir_;
  std::set<std::pair<uint64_t, uint64_t>> backed_up_;
  std::set<std::string> journals_;
};

}  // namespace sgedit
