// SPDX-License-Identifier: MIT
// What the write path keeps of one open saved game from one commit to the
// next: the file as its own last write left it, its digest, whether the file
// as it was opened is among the backups, and the journals it wrote. One
// record goes with each open; the read handle (SaveGame) knows none of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "savegame/save_file.h"
#include "store/journal.h"
#include "store/lock_door.h"

namespace sgedit {

struct WrittenJournal {
  platform::OwnPath path;
  platform::FileStatus save_game;  // the identity the journal is named after
  // The journal file whose name this open flushed in its directory, so that
  // a power cut cannot take it away: a file put under that name since (once
  // this one was removed) has its name flushed again.
  std::optional<uint64_t> name_flushed_for;
  // Whether the commit of the last journal this open wrote to it was made:
  // such a journal is left as it is, and the file goes to the history when
  // it is closed if that journal is still its last.
  bool finished = false;
  // Where in the file that journal starts and ends, and its last bytes: its
  // checksum of all before it, which tells it from any other (a spent mark
  // leaves it). With the file and length that write left, the next goes
  // after it without the whole file being read again.
  size_t at = 0;
  size_t end = 0;
  std::array<uint8_t, kJournalTailSize> tail{};
  std::optional<uint64_t> left_file = std::nullopt;
  size_t left_length = 0;
};

struct WriteRecord {
  // The open (SaveGame::OpenNumber) the rest belongs to.
  uint64_t open_number = 0;
  // What the system said of the file after this open's own last commit or
  // repair: the commit writes only while the file is still exactly that one,
  // unchanged. Nothing before the first; then it is the status at the open.
  std::optional<platform::FileStatus> status_after_write;
  // The digest (store/file_digest.h) of the file as it was read after the
  // open, or after this open's own last commit; nothing until one of them
  // has given it (a commit without it reads the whole file first).
  std::optional<uint64_t> digest;
  // The count of commits in the saved game's lock file (CountedCommits)
  // from before that digest was taken: while it is the same, no other
  // commit came since. Nothing when it is not known.
  std::optional<uint64_t> commit_count;
  // The first commit after each open backs the file up unless the newest
  // backup holds the same bytes.
  bool opened_content_backed_up = false;
  // The first commit after each open also removes what a restore killed
  // before it left beside the saved game.
  bool restore_leftovers_removed = false;
  // The directories above the state directory are looked at by the first
  // commit of each open; every use of the state directory walks it anyway.
  bool state_directory_parents_checked = false;
  // A commit of this open left its journal for the next open's repair, its
  // change perhaps in the file in part: no other commit of this open goes
  // after it, or the repair would take that change for one made.
  bool left_for_repair = false;
  // The saved game's absolute path, as the journals name it.
  std::string absolute_path;
  // The saved game's lock file, for the next commit.
  KeptLockFile lock_file;
  // To be settled when the saved game is closed (SettleJournals).
  std::vector<WrittenJournal> journals;

  // Forgets what belongs to an earlier open of the saved game (its journals
  // are still to be removed); the commit and the repair start with it.
  void Follow(const SaveGame& save_game) {
    if (open_number == save_game.OpenNumber()) return;
    status_after_write.reset();
    digest.reset();
    commit_count.reset();
    opened_content_backed_up = false;
    restore_leftovers_removed = false;
    state_directory_parents_checked = false;
    left_for_repair = false;
    absolute_path.clear();
    open_number = save_game.OpenNumber();
  }
  // The digest of the file as this open read it, worked out elsewhere;
  // nothing when it could not be.
  void KnowDigest(const SaveGame& save_game, std::optional<uint64_t> value) {
    Follow(save_game);
    digest = value;
  }
  const platform::FileStatus& KnownStatus(const SaveGame& save_game) const {
    return status_after_write ? *status_after_write : save_game.OpenedStatus();
  }
  // Takes the file's status as it is now as the known one.
  platform::Failure RememberStatus(const SaveGame& save_game) {
    const auto status = save_game.Io().StatusOf(save_game.File());
    if (!status) return "The system gave no status of the file";
    status_after_write = *status;
    return std::nullopt;
  }
  // The journal this open last wrote to the file at path, if any.
  WrittenJournal* JournalAt(const platform::OwnPath& path) {
    for (WrittenJournal& journal : journals) {
      if (journal.path == path) return &journal;
    }
    return nullptr;
  }
  WrittenJournal& Journal(const platform::OwnPath& path, const platform::FileStatus& save_game) {
    if (WrittenJournal* journal = JournalAt(path)) return *journal;
    return journals.emplace_back(WrittenJournal{path, save_game, std::nullopt});
  }
};

}  // namespace sgedit
