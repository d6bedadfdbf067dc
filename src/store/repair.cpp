// SPDX-License-Identifier: MIT

#include "store/repair.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "store/backup.h"
#include "store/file_digest.h"
#include "store/history.h"
#include "store/journal_file.h"
#include "store/lock_door.h"
#include "store/page_runs.h"
#include "store/restore.h"

namespace sgedit {
namespace {

// What a journal found beside the saved game stands for.
struct Assessment {
  enum class Verdict {
    kNone,
    kSpent,     // no whole journal
    kSettled,   // every whole journal is a change made, and the last was given up
    kAllOld,    // the last one's bytes all hold their old values
    kFinished,  // the last one's change is whole in the file
    kUndo,
    kChangedSince,
    kDamaged,
    kFailed
  };
  Assessment(Verdict v, std::string why = "") : verdict(v), reason(std::move(why)) {}

  Verdict verdict;
  std::string reason;  // kFailed
  // kUndo: bytes_to_write hold the old values to write back.
  std::optional<PageRuns> runs;
  // kUndo, kAllOld, kChangedSince: where in the file the last journal
  // starts.
  size_t at = 0;
};
using Verdict = Assessment::Verdict;

// The digest the file would have with the journal's old bytes put back.
platform::Failure DigestWithOldBytes(SaveGame& save_game, const Journal& journal,
                                     uint64_t& digest) {
  const auto& entries = journal.entries;
  return DigestOfFile(
      save_game.Io(), save_game.File(), save_game.SaveGameLength(), digest,
      [&entries](int64_t at, std::span<uint8_t> block) -> platform::Failure {
        auto entry = std::lower_bound(
            entries.begin(), entries.end(), at,
            [](const JournalEntry& e, int64_t offset) { return e.offset < offset; });
        for (; entry != entries.end() && entry->offset < at + static_cast<int64_t>(block.size());
             ++entry) {
          block[static_cast<size_t>(entry->offset - at)] = entry->old_value;
        }
        return std::nullopt;
      });
}

Assessment Assess(SaveGame& save_game, const platform::FileStatus& known,
                  const platform::OwnPath& path, bool any_device) {
  FileIo& io = save_game.Io();
  if (!io.StatusOfOwn(path)) return {Verdict::kNone};
  JournalLog log;
  if (auto failure = ReadJournalLog(io, path, log)) return {Verdict::kFailed, *failure};
  if (log.damaged) return {Verdict::kDamaged};
  // Only the last journal can stand for a change cut short: each commit's
  // journal comes after that of the one before, once that one ended.
  if (log.journals.empty()) return {Verdict::kSpent};
  const DecodedJournal& last = log.journals.back();
  if (last.kind == JournalKind::kSpent) {
    const bool any_whole =
        std::any_of(log.journals.begin(), log.journals.end(),
                    [](const DecodedJournal& j) { return j.kind == JournalKind::kWhole; });
    return {any_whole ? Verdict::kSettled : Verdict::kSpent};
  }
  const auto on_last = [at = log.end - last.size](Verdict verdict) {
    Assessment assessment(verdict);
    assessment.at = at;
    return assessment;
  };
  const Journal& journal = last.journal;
  if (!(any_device ? journal.DescribesOnAnyDevice(known) : journal.Describes(known))) {
    return on_last(Verdict::kChangedSince);
  }
  int64_t next_free = 0;  // the least offset the next entry may have
  for (const JournalEntry& entry : journal.entries) {
    if (entry.offset < next_free || entry.offset >= save_game.SaveGameLength()) {
      return {Verdict::kDamaged};
    }
    next_free = entry.offset + 1;
  }
  if (journal.entries.empty()) return on_last(Verdict::kAllOld);
  Assessment assessment = on_last(Verdict::kUndo);
  PageRuns& runs = assessment.runs.emplace(std::span(journal.entries), save_game.SaveGameLength());
  if (auto failure = runs.Read(save_game)) return {Verdict::kFailed, *failure};
  bool all_old = true;
  bool all_new = true;
  for (const JournalEntry& entry : journal.entries) {
    PageRun& run = runs.Holding(entry.offset);
    const uint8_t now = run.AsRead(entry.offset);
    // A byte that holds neither value was written by someone else.
    if (now != entry.old_value && now != entry.new_value) return on_last(Verdict::kChangedSince);
    all_old = all_old && now == entry.old_value;
    all_new = all_new && now == entry.new_value;
    run.ToWrite(entry.offset) = entry.old_value;
  }
  if (all_old) {
    assessment.verdict = Verdict::kAllOld;
    assessment.runs.reset();
    return assessment;
  }
  // Each byte holds its old or its new value, but the game may have saved
  // other bytes since: only the whole file's digest tells.
  uint64_t digest = 0;
  if (auto failure = DigestWithOldBytes(save_game, journal, digest)) {
    return {Verdict::kFailed, *failure};
  }
  if (digest != journal.digest) return on_last(Verdict::kChangedSince);
  // Every new byte landed and nothing else changed: the file has the
  // journal's after-digest, and holds the change as it was made. (A journal
  // of an earlier version knows no after-digest; its change was always
  // marked spent once made, so one still whole was cut short.)
  if (all_new && journal.digest_after) return {Verdict::kFinished};
  return assessment;
}

// The first whole journal in the file at path: every journal in a file is of
// the same saved game.
std::optional<Journal> FirstWholeJournal(FileIo& io, const platform::OwnPath& path) {
  JournalLog log;
  if (ReadJournalLog(io, path, log)) return std::nullopt;
  for (DecodedJournal& decoded : log.journals) {
    if (decoded.kind == JournalKind::kWhole) return std::move(decoded.journal);
  }
  return std::nullopt;
}

// Where the journal of a commit to this file is: under the name its identity
// gives, or, when the file system came back with another device number,
// under an older one whose journal names this very file (its path, number,
// birth time and length). Empty when there is none.
struct FoundJournal {
  std::optional<platform::OwnPath> path;
  bool any_device = false;
};
FoundJournal FindJournal(SaveGame& save_game, const platform::FileStatus& known,
                         const StateDirectory& state) {
  FileIo& io = save_game.Io();
  const platform::OwnPath named = state.JournalPath(known);
  if (io.StatusOfOwn(named)) return {named, false};
  if (known.born_ns == 0) return {};
  const std::string absolute = io.AbsolutePath(save_game.Path());
  for (const auto& entry : io.ListOwnDirectory(state.JournalDir())) {
    if (!entry.name.ends_with(".journal")) continue;
    const platform::OwnPath path = state.JournalDir().Below(entry.name);
    const std::optional<Journal> first = FirstWholeJournal(io, path);
    if (!first) continue;
    const Journal& journal = *first;
    if (journal.born_ns != 0 && journal.DescribesOnAnyDevice(known) &&
        io.AbsolutePath(journal.path) == absolute) {
      return {path, true};
    }
  }
  return {};
}

// The whole journals that name this path but were written for another file
// there (by its identity, birth time or length): the file was replaced
// after a change to the one before was cut short. No file claims them, so
// they are only told of.
std::vector<std::string> OtherFilesJournals(SaveGame& save_game, const StateDirectory& state,
                                            const std::optional<platform::OwnPath>& found) {
  FileIo& io = save_game.Io();
  const platform::FileStatus& opened = save_game.OpenedStatus();
  const std::string absolute = io.AbsolutePath(save_game.Path());
  std::vector<std::string> others;
  for (const auto& entry : io.ListOwnDirectory(state.JournalDir())) {
    if (!entry.name.ends_with(".journal")) continue;
    const platform::OwnPath path = state.JournalDir().Below(entry.name);
    if (path == found) continue;
    // Only a last journal that is whole may stand for a change cut short.
    JournalLog log;
    if (ReadJournalLog(io, path, log) || log.journals.empty() ||
        log.journals.back().kind != JournalKind::kWhole) {
      continue;
    }
    const Journal& journal = log.journals.back().journal;
    if (!journal.DescribesOnAnyDevice(opened) && io.AbsolutePath(journal.path) == absolute) {
      others.push_back(path.Full());
    }
  }
  return others;
}

std::string NewestBackup(FileIo& io, const StateDirectory& state, const std::string& path) {
  const BackupFolderUse use = UseBackupFolder(io, state, path, false);
  if (use.problem) return {};
  const auto copies = ListBackups(io, use.folder, FileNameOf(path));
  return copies.empty() ? std::string() : copies.front().path.Full();
}

RepairOutcome KeepAside(SaveGame& save_game, const StateDirectory& state,
                        const platform::OwnPath& path, size_t at, RepairResult result) {
  RepairOutcome outcome(result);
  platform::OwnPath kept;
  bool parted = false;
  if (auto failure = KeepJournalAside(save_game.Io(), path, at, kept, parted)) {
    return {RepairResult::kFailed, *failure};
  }
  // The changes made before it stayed behind: they go to the history.
  if (parted) SettleIntoHistory(save_game.Io(), state, path);
  outcome.kept_journal = kept.Full();
  outcome.newest_backup = NewestBackup(save_game.Io(), state, save_game.Path());
  return outcome;
}

// The changes made go to the history, and the file with them. One that
// cannot be read or moved now stays where it is: it stands for no change
// still to be repaired, and the next open settles it again.
void Settle(FileIo& io, const StateDirectory& state, const platform::OwnPath& path) {
  SettleIntoHistory(io, state, path);
}

RepairOutcome Undo(SaveGame& save_game, WriteRecord& record, const StateDirectory& state,
                   const platform::OwnPath& path, const Assessment& assessment) {
  const PageRuns& runs = *assessment.runs;
  FileIo& io = save_game.Io();
  if (auto failure = runs.Write(save_game, Side::kToWrite))
    return {RepairResult::kFailed, *failure};
  if (auto failure = io.Flush(save_game.File())) return {RepairResult::kFailed, *failure};
  bool holds = false;
  if (auto failure = runs.Holds(save_game, Side::kToWrite, holds)) {
    return {RepairResult::kFailed, *failure};
  }
  if (!holds) return {RepairResult::kFailed, "The saved game was changed while it was repaired"};
  if (auto failure = SpendJournalAt(io, path, assessment.at)) {
    return {RepairResult::kFailed, *failure};
  }
  Settle(io, state, path);
  save_game.DropReadCache();
  record.RememberStatus(save_game);
  return {RepairResult::kUndone};
}

RepairOutcome RepairRefusal(const Refusal& refusal) {
  RepairOutcome outcome(RepairResult::kFailed, refusal.reason);
  switch (refusal.kind) {
    case Refusal::Kind::kNoStateDir:
      return {RepairResult::kNothingToRepair};
    case Refusal::Kind::kUnsafeDir:
      outcome.result = RepairResult::kUnsafeStateDir;
      outcome.directory = refusal.directory;
      break;
    case Refusal::Kind::kBusy:
      return {RepairResult::kBusy};
    case Refusal::Kind::kFailed:
      break;
  }
  return outcome;
}

RepairOutcome RepairFound(SaveGame& save_game, WriteRecord& record, const StateDirectory& state,
                          const platform::FileStatus& known, const FoundJournal& found) {
  FileIo& io = save_game.Io();
  const platform::OwnPath& path = *found.path;
  DoorResult door = EnterByPath(io, state, save_game.Path());
  if (door.refusal) return RepairRefusal(*door.refusal);
  // A file put in the open one's place has a journal of its own, looked at
  // when it is opened; the open one is left as it is.
  if (!door.lock->Status() || !door.lock->Status()->SameFile(known)) {
    return {RepairResult::kNothingToRepair};
  }
  const Assessment assessment = Assess(save_game, known, path, found.any_device);
  switch (assessment.verdict) {
    case Verdict::kNone:
      return {RepairResult::kNothingToRepair};
    case Verdict::kSpent:
      io.RemoveOwnFile(path);
      return {RepairResult::kNothingToRepair};
    case Verdict::kAllOld:
      // Nothing to write back, so even a full disk keeps the file from
      // nobody; a journal that stays would only undo nothing. (Spending it
      // writes eight bytes in place, which a full disk allows; failing
      // that, it is cut off, and the changes made before it stay.)
      if (SpendJournalAt(io, path, assessment.at) && CutJournalFileAt(io, path, assessment.at)) {
        io.RemoveOwnFile(path);
        return {RepairResult::kNothingToRepair};
      }
      Settle(io, state, path);
      return {RepairResult::kNothingToRepair};
    case Verdict::kSettled:
      Settle(io, state, path);
      return {RepairResult::kNothingToRepair};
    case Verdict::kFinished:
      // The change the user confirmed is all there, whether or not its
      // commit lived to say so.
      Settle(io, state, path);
      return {RepairResult::kKeptWhole};
    case Verdict::kChangedSince:
      return KeepAside(save_game, state, path, assessment.at, RepairResult::kChangedSince);
    case Verdict::kDamaged:
      return KeepAside(save_game, state, path, 0, RepairResult::kDamagedJournal);
    case Verdict::kUndo:
      // Another open may have taken its digest while the change was in part
      // in the file: counted, as a commit is, so that it reads it again.
      if (auto failure = door.lock->CountCommit()) return {RepairResult::kFailed, *failure};
      return Undo(save_game, record, state, path, assessment);
    case Verdict::kFailed:
      break;
  }
  return {RepairResult::kFailed, assessment.reason};
}

JournalInspection InspectFound(SaveGame& save_game, const StateDirectory& state,
                               const platform::FileStatus& known, const FoundJournal& found) {
  if (LockHeldByAnother(save_game.Io(), state, known)) return {JournalState::kInUse};
  const Assessment assessment = Assess(save_game, known, *found.path, found.any_device);
  switch (assessment.verdict) {
    case Verdict::kNone:
    case Verdict::kSpent:
    case Verdict::kSettled:
      return {};
    case Verdict::kFinished:
      return {JournalState::kMadeWhole};
    case Verdict::kAllOld:
      return {JournalState::kNothingToUndo};
    case Verdict::kUndo:
      return {JournalState::kWouldUndo};
    case Verdict::kChangedSince:
      return {JournalState::kChangedSince};
    case Verdict::kDamaged:
      return {JournalState::kDamaged};
    case Verdict::kFailed:
      break;
  }
  return {JournalState::kUnreadable, assessment.reason};
}

}  // namespace

RepairOutcome RepairUnfinishedCommit(SaveGame& save_game, WriteRecord& record,
                                     const StateDirectory& state) {
  if (!state.Dir() || !save_game.IsOpen()) return {RepairResult::kNothingToRepair};
  record.Follow(save_game);
  if (auto problem = state.Check(save_game.Io(), state.JournalDir())) {
    return RepairRefusal(RefusalOf(*problem));
  }
  RemoveRestoreLeftovers(save_game.Io(), state, save_game.Path(), false);
  const platform::FileStatus known = record.KnownStatus(save_game);
  const FoundJournal found = FindJournal(save_game, known, state);
  RepairOutcome outcome = found.path ? RepairFound(save_game, record, state, known, found)
                                     : RepairOutcome(RepairResult::kNothingToRepair);
  outcome.other_files_journals = OtherFilesJournals(save_game, state, found.path);
  // Before the digest is taken, which the first commit then trusts as long
  // as no other commit was counted since.
  record.commit_count = CountedCommits(save_game.Io(), state, known);
  return outcome;
}

JournalInspection InspectJournal(SaveGame& save_game, const StateDirectory& state) {
  if (!state.Dir() || !save_game.IsOpen()) return {};
  if (auto problem = state.Check(save_game.Io(), state.JournalDir())) {
    return {JournalState::kUnsafeStateDir, problem->dir + " " + problem->what};
  }
  const platform::FileStatus& known = save_game.OpenedStatus();
  const FoundJournal found = FindJournal(save_game, known, state);
  JournalInspection inspection =
      found.path ? InspectFound(save_game, state, known, found) : JournalInspection();
  inspection.other_files_journals = OtherFilesJournals(save_game, state, found.path);
  return inspection;
}

bool UnfinishedChangeWaits(SaveGame& save_game, const StateDirectory& state) {
  const platform::FileStatus& known = save_game.OpenedStatus();
  const FoundJournal found = FindJournal(save_game, known, state);
  if (!found.path) return false;
  switch (Assess(save_game, known, *found.path, found.any_device).verdict) {
    case Verdict::kNone:
    case Verdict::kSpent:
    case Verdict::kSettled:
    case Verdict::kAllOld:
    case Verdict::kFinished:
      return false;
    case Verdict::kUndo:
    case Verdict::kChangedSince:
    case Verdict::kDamaged:
    case Verdict::kFailed:
      break;
  }
  return true;
}

void SettleJournals(WriteRecord& record, FileIo& io, const StateDirectory& state) {
  for (const WrittenJournal& journal : std::exchange(record.journals, {})) {
    const DoorResult door = EnterByIdentity(io, state, journal.save_game);
    // Any other journal is the repair of a commit that failed.
    if (door.lock && JournalIsSettled(io, journal)) Settle(io, state, journal.path);
  }
}

}  // namespace sgedit
