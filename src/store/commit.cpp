// SPDX-License-Identifier: MIT

#include "store/commit.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "store/backup.h"
#include "store/file_digest.h"
#include "store/history.h"
#include "store/journal_file.h"
#include "store/lock_door.h"
#include "store/page_runs.h"
#include "store/restore.h"

namespace sgedit {
namespace {

// Whether by_path, what the path names, is the open file, which still has a
// name and is exactly as it is known to be.
bool IsTheKnownFile(SaveGame& save_game, const std::optional<platform::FileStatus>& by_path,
                    const platform::FileStatus& known) {
  const auto by_file = save_game.Io().StatusOf(save_game.File());
  return by_path && by_file && by_path->SameFile(known) && by_file->linked &&
         by_file->Unchanged(known);
}

// The same, for what the path names now.
bool StillTheKnownFile(SaveGame& save_game, const platform::FileStatus& known) {
  return IsTheKnownFile(save_game, save_game.Io().StatusOfPath(save_game.Path()), known);
}

// The first staged offset outside a file of this length: the bytes are in
// ascending order, so only the first and the last can be.
std::optional<int64_t> FirstOutside(const std::vector<StagedByte>& staged, int64_t length) {
  if (staged.empty() || (staged.front().offset >= 0 && staged.back().offset < length)) {
    return std::nullopt;
  }
  if (staged.front().offset < 0) return staged.front().offset;
  return std::lower_bound(staged.begin(), staged.end(), length,
                          [](const StagedByte& b, int64_t end) { return b.offset < end; })
      ->offset;
}

// Gives every staged byte its old value from the pages read, for the
// journal, and its new one in the pages to write; false at the first byte
// that no longer holds what the screen showed. Each run's pointers are taken
// once: a byte's store could change them for all the compiler knows, and
// Show Map's 16384 cells pass through here.
bool Stage(std::vector<PageRun>& runs, const std::vector<StagedByte>& staged,
           std::vector<JournalEntry>& entries) {
  entries.resize(staged.size());
  JournalEntry* entry = entries.data();
  const StagedByte* b = staged.data();
  const StagedByte* const end = b + staged.size();
  for (PageRun& run : runs) {
    const uint8_t* const read = run.read_bytes.data();
    uint8_t* const write = run.bytes_to_write.data();
    const int64_t first = run.first;
    const int64_t past = first + static_cast<int64_t>(run.read_bytes.size());
    for (; b != end && b->offset < past; ++b, ++entry) {
      const auto at = static_cast<size_t>(b->offset - first);
      const uint8_t old_value = read[at];
      if (b->read_as && *b->read_as != old_value) return false;
      write[at] = b->value;
      *entry = {b->offset, old_value, b->value};
    }
  }
  return true;
}

// A journal stays for the next open's repair, its change perhaps in the
// file in part: a journal after it would bury it, and the repair would take
// that change for one made.
CommitOutcome LeftForRepair() {
  return {CommitResult::kLeftForRepair, "A change before them was left for the repair"};
}

CommitOutcome CommitRefusal(const Refusal& refusal) {
  switch (refusal.kind) {
    case Refusal::Kind::kNoStateDir:
      return {CommitResult::kNoJournal, "The environment names no state directory"};
    case Refusal::Kind::kUnsafeDir:
      return {CommitResult::kUnsafeStateDir, refusal.reason, refusal.directory};
    case Refusal::Kind::kBusy:
      return {CommitResult::kBusy};
    case Refusal::Kind::kFailed:
      break;
  }
  return {CommitResult::kNoLock, refusal.reason, refusal.directory};
}

class Transaction {
 public:
  Transaction(SaveGame& save_game, WriteRecord& record, const StateDirectory& state)
      : save_game_(save_game), record_(record), io_(save_game.Io()), state_(state) {}

  CommitOutcome Run(const ChangeSet& changes) {
    record_.Follow(save_game_);
    save_game_.DropReadCache();
    // Whether the path still names the known file is asked under the lock.
    if (!save_game_.IsOpen()) return {CommitResult::kFileChanged};
    if (const auto& failure = save_game_.ReadFailure()) {
      return {CommitResult::kUnreadable, *failure};
    }
    if (record_.left_for_repair) return LeftForRepair();
    if (auto outside = FirstOutside(changes.Bytes(), save_game_.SaveGameLength())) {
      return {CommitResult::kOutsideFile,
              "Offset " + std::to_string(*outside) + " lies outside the file"};
    }
    if (changes.Empty()) return {CommitResult::kWritten};
    DoorResult door = EnterByPath(io_, state_, save_game_.Path(), &record_.lock_file);
    if (door.refusal) return CommitRefusal(*door.refusal);
    lock_ = std::move(door.lock);
    if (!record_.restore_leftovers_removed) {
      RemoveRestoreLeftovers(io_, state_, save_game_.Path(), true);
      record_.restore_leftovers_removed = true;
    }
    if (auto refused = OpenJournal()) return *refused;
    return RunLocked(changes);
  }

 private:
  static CommitOutcome Refused(const DirectoryProblem& problem, CommitResult failed) {
    return {problem.unsafe ? CommitResult::kUnsafeStateDir : failed, problem.what, problem.dir};
  }

  // Opens the journal file before anything else is done. When it is there,
  // the walk that opened it found every directory on the way fit; when it
  // is not, the journal directory is made ready for the first journal.
  std::optional<CommitOutcome> OpenJournal() {
    if (!record_.state_directory_parents_checked) {
      if (auto problem = state_.CheckAbove(io_)) return Refused(*problem, CommitResult::kNoJournal);
      record_.state_directory_parents_checked = true;
    }
    journal_path_ = state_.JournalPath(record_.KnownStatus(save_game_));
    if (!io_.OpenOwnFile(journal_path_, platform::Access::kReadWrite, journal_file_)) {
      return std::nullopt;
    }
    auto problem = state_.Prepare(io_, state_.JournalDir());
    if (!problem) return std::nullopt;
    return Refused(*problem, CommitResult::kNoJournal);
  }

  CommitOutcome RunLocked(const ChangeSet& changes) {
    const std::vector<StagedByte>& staged = changes.Bytes();
    const platform::FileStatus known = record_.KnownStatus(save_game_);
    // Another sgedit's commit may have ended while this one waited: the
    // path is as the door found it once the lock was taken.
    if (!IsTheKnownFile(save_game_, lock_->Status(), known)) return {CommitResult::kFileChanged};
    runs_.emplace(std::span(staged), save_game_.SaveGameLength());
    if (auto failure = runs_->Read(save_game_)) return {CommitResult::kUnreadable, *failure};
    if (record_.absolute_path.empty()) record_.absolute_path = io_.AbsolutePath(save_game_.Path());
    Journal journal{
        record_.absolute_path, known.device, known.file_id, known.born_ns, known.length, 0, {}};
    journal.made_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
    journal.screen = changes.screen;
    journal.summary = changes.summary;
    journal.undoes_ns = changes.undoes_ns;
    if (!Stage(runs_->Runs(), staged, journal.entries)) return {CommitResult::kFileChanged};
    entries_ = &journal.entries;
    AppendPoint append;
    if (journal_file_.IsOpen()) {
      if (auto failure =
              FindAppendPoint(io_, journal_file_, record_.JournalAt(journal_path_), append)) {
        return {CommitResult::kNoJournal, *failure, state_.JournalDir().Full()};
      }
    }
    if (auto refused = KnowDigestBefore(append, known)) return *refused;
    journal.digest = *record_.digest;
    journal.digest_after = journal.digest + runs_->DigestChange();
    if (auto refused = BackUpOnce(journal.digest)) return *refused;

    written_ = &record_.Journal(journal_path_, known);
    if (auto failure = WriteJournal(io_, state_, *written_, journal, journal_file_, append)) {
      return {CommitResult::kNoJournal, *failure, state_.JournalDir().Full()};
    }
    // The backup and the journal took time, in which the game may have saved.
    bool unchanged = false;
    if (auto failure = runs_->StillHoldsWhatWasRead(save_game_, unchanged)) {
      SpendJournal(io_, *written_);
      return {CommitResult::kUnreadable, *failure};
    }
    if (!unchanged || !StillTheKnownFile(save_game_, known)) {
      SpendJournal(io_, *written_);
      return {CommitResult::kFileChanged};
    }
    // Counted before its first write, so that another sgedit killed in the
    // middle of its commit has counted it too.
    if (auto failure = lock_->CountCommit()) {
      SpendJournal(io_, *written_);
      return {CommitResult::kNoLock, *failure, state_.LockDir().Full()};
    }
    record_.commit_count = lock_->CommitCount();
    return WriteAndVerify();
  }

  // The digest of the file as it is now, in record_. The one known is the
  // file's but for a commit made since by another sgedit, which the file's
  // times may not tell of; the count of commits in the lock file does, and
  // then the file is read again. When the journal file's last journal is
  // whole and the file lacks its after-digest, that commit ended before its
  // change was made. A file with its before-digest holds nothing of it (it
  // failed before it wrote, or was killed, and could not mark its journal
  // spent): it is marked spent now. A file with neither holds that change
  // cut short, or left for the repair.
  std::optional<CommitOutcome> KnowDigestBefore(const AppendPoint& append,
                                                const platform::FileStatus& known) {
    const std::optional<DecodedJournal>& last = append.last;
    const bool whole = last && last->kind == JournalKind::kWhole;
    const std::optional<uint64_t> count = lock_->CommitCount();
    if (!count || count != record_.commit_count) record_.digest.reset();
    record_.commit_count = count;
    if (!record_.digest) {
      uint64_t digest = 0;
      if (auto failure = DigestOfFile(io_, save_game_.File(), known.length, digest)) {
        return CommitOutcome(CommitResult::kUnreadable, *failure);
      }
      record_.digest = digest;
    }
    if (!whole || record_.digest == last->journal.digest_after) return std::nullopt;
    if (!last->journal.Describes(known) || record_.digest != last->journal.digest) {
      return LeftForRepair();
    }
    if (auto failure = SpendJournalAt(io_, journal_path_, append.last_at)) {
      return CommitOutcome(CommitResult::kNoJournal, *failure, state_.JournalDir().Full());
    }
    return std::nullopt;
  }

  // The first commit after an open backs the file up, unless the newest
  // backup holds these very bytes.
  std::optional<CommitOutcome> BackUpOnce(uint64_t digest) {
    if (record_.opened_content_backed_up) return std::nullopt;
    const BackupFolderUse use = UseBackupFolder(io_, state_, save_game_.Path(), true);
    backup_folder_ = use.folder;
    if (const auto& problem = use.problem) return Refused(*problem, CommitResult::kNoBackup);
    const std::string name = FileNameOf(save_game_.Path());
    const auto copies = ListBackups(io_, backup_folder_, name);
    if (!copies.empty() && copies.front().digest == digest) {
      PruneBackups(io_, backup_folder_, name);
    } else {
      BackupCopy made;
      if (auto failure = BackUpSaveGame(save_game_, backup_folder_, BackupStamp(), made)) {
        return CommitOutcome(CommitResult::kNoBackup, *failure, backup_folder_.Full());
      }
      // Bytes other than those scanned: the file changed since it was read.
      if (made.digest != digest) return CommitOutcome(CommitResult::kFileChanged);
    }
    record_.opened_content_backed_up = true;
    return std::nullopt;
  }

  CommitOutcome WriteAndVerify() {
    if (auto failure = runs_->Write(save_game_, Side::kToWrite)) return RollBack(*failure);
    const auto written = io_.StatusOf(save_game_.File());
    if (auto failure = io_.Flush(save_game_.File())) return RollBack(*failure);
    // Nobody may have written, truncated or replaced the file since its own
    // writes: its status is the one they left, and the bytes are theirs.
    bool holds_new = false;
    const auto failure = runs_->Holds(save_game_, Side::kToWrite, holds_new);
    if (failure) return RollBack(*failure);
    if (!holds_new || !written || written->length != record_.KnownStatus(save_game_).length ||
        !StillTheKnownFile(save_game_, *written)) {
      return PutBackOwnBytes("The saved game was replaced or changed while it was written");
    }
    // The journal stays as it is: a file with its after-digest holds the
    // finished change, so no third flush is needed to say so.
    written_->finished = true;
    record_.status_after_write = *written;
    record_.digest = *record_.digest + runs_->DigestChange();
    return {CommitResult::kWritten};
  }

  // Writes the old bytes back after a failure of the system, and tells what
  // the file holds then; the file as it is now is known again, so that the
  // user may try once more, unless the journal has to stay for the repair.
  CommitOutcome RollBack(const std::string& reason) {
    // A write back that fails may still leave the old bytes in place (on a
    // full disk the change's writes wrote nothing): what the file holds is
    // read back to tell, and flushed either way.
    static_cast<void>(runs_->Write(save_game_, Side::kAsRead));
    const bool flushed = !io_.Flush(save_game_.File());
    bool holds_old = false;
    if (runs_->Holds(save_game_, Side::kAsRead, holds_old) || !holds_old) {
      return LeaveForRepair({CommitResult::kLeftForRepair, reason});
    }
    record_.RememberStatus(save_game_);
    // With the old bytes back on the disk, a journal that stays would only
    // undo nothing. One not known to be there is left for the repair.
    if (!flushed || SpendJournal(io_, *written_)) {
      return LeaveForRepair({CommitResult::kRolledBack, reason});
    }
    return {CommitResult::kRolledBack, reason};
  }

  // The journal stays for the next open's repair: no later commit of this
  // open may go after it, or the repair would take its change for one made.
  CommitOutcome LeaveForRepair(CommitOutcome outcome) {
    record_.left_for_repair = true;
    return outcome;
  }

  // Another program wrote the file after this change's writes (or cut it
  // short, or put another in its place): a byte that still holds this
  // change's value goes back to its old one, any other is that program's
  // and stays. The journal, which no longer fits the file, is kept aside;
  // the file must be opened again.
  CommitOutcome PutBackOwnBytes(const std::string& reason) {
    CommitOutcome outcome(CommitResult::kChangedWhileWritten, reason);
    const auto status = io_.StatusOf(save_game_.File());
    const int64_t length = status ? status->length : 0;
    for (const JournalEntry& entry : *entries_) {
      if (entry.old_value == entry.new_value) continue;
      ++outcome.altered;
      uint8_t now = 0;
      // Past the end of a file cut short nothing is written: that would
      // make it longer again.
      if (entry.offset >= length || io_.ReadFully(save_game_.File(), &now, 1, entry.offset) ||
          now != entry.new_value) {
        continue;
      }
      if (io_.WriteFully(save_game_.File(), &entry.old_value, 1, entry.offset)) {
        return LeaveForRepair({CommitResult::kLeftForRepair, reason});
      }
      ++outcome.put_back;
    }
    if (auto failure = io_.Flush(save_game_.File())) {
      return LeaveForRepair({CommitResult::kLeftForRepair, reason});
    }
    platform::OwnPath kept;
    bool parted = false;
    // The changes made before it stay behind when it can be parted from
    // them: they go to the history now, since this open may not commit again.
    if (!KeepJournalAside(io_, journal_path_, written_->at, kept, parted) && parted) {
      SettleIntoHistory(io_, state_, journal_path_);
    }
    const BackupFolderUse use = UseBackupFolder(io_, state_, save_game_.Path(), false);
    const auto copies = use.problem ? std::vector<BackupCopy>()
                                    : ListBackups(io_, use.folder, FileNameOf(save_game_.Path()));
    if (!copies.empty()) outcome.newest_backup = copies.front().path.Full();
    return outcome;
  }

  SaveGame& save_game_;
  WriteRecord& record_;
  FileIo& io_;
  const StateDirectory& state_;
  std::optional<HeldLock> lock_;
  platform::OwnPath backup_folder_;
  std::optional<PageRuns> runs_;
  // Every byte staged, with its old value: the journal's, which outlives
  // every use.
  const std::vector<JournalEntry>* entries_ = nullptr;
  platform::OwnPath journal_path_;
  platform::File journal_file_;        // open from OpenJournal on, when it was there
  WrittenJournal* written_ = nullptr;  // in record_, once the journal is written
};

}  // namespace

bool StillAsKnown(SaveGame& save_game, WriteRecord& record) {
  record.Follow(save_game);
  return save_game.IsOpen() && StillTheKnownFile(save_game, record.KnownStatus(save_game));
}

CommitOutcome CommitChanges(SaveGame& save_game, WriteRecord& record, const StateDirectory& state,
                            const ChangeSet& changes) {
  return Transaction(save_game, record, state).Run(changes);
}

}  // namespace sgedit
