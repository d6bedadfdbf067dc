// SPDX-License-Identifier: MIT

#include "store/repair.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "store/backup.h"
#include "store/file_digest.h"
#include "store/journal_file.h"
#include "store/own_directory.h"
#include "store/page_runs.h"
#include "store/save_game_lock.h"

namespace sgedit {
namespace {

// What a journal found beside the saved game stands for.
struct Assessment {
  enum class Verdict { kNone, kSpent, kAllOld, kUndo, kChangedSince, kDamaged, kFailed };
  Assessment(Verdict v, std::string why = "") : verdict(v), reason(std::move(why)) {}

  Verdict verdict;
  std::string reason;  // kFailed
  // kUndo: new_bytes hold the old values to write back.
  std::optional<PageRuns> runs;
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

Assessment Assess(SaveGame& save_game, const std::string& path) {
  FileIo& io = save_game.Io();
  if (!io.StatusOfPath(path)) return {Verdict::kNone};
  DecodedJournal decoded;
  if (auto failure = ReadJournal(io, path, save_game.SaveGameLength(), decoded)) {
    return {Verdict::kFailed, *failure};
  }
  if (decoded.kind == JournalKind::kSpent) return {Verdict::kSpent};
  if (decoded.kind == JournalKind::kDamaged) return {Verdict::kDamaged};
  const Journal& journal = decoded.journal;
  if (!journal.Describes(save_game.KnownStatus())) return {Verdict::kChangedSince};
  std::vector<int64_t> offsets;
  for (const JournalEntry& entry : journal.entries) {
    if (entry.offset < 0 || entry.offset >= save_game.SaveGameLength() ||
        (!offsets.empty() && entry.offset <= offsets.back())) {
      return {Verdict::kDamaged};
    }
    offsets.push_back(entry.offset);
  }
  if (offsets.empty()) return {Verdict::kAllOld};
  Assessment assessment(Verdict::kUndo);
  PageRuns& runs = assessment.runs.emplace(offsets, save_game.SaveGameLength());
  if (auto failure = runs.Read(save_game)) return {Verdict::kFailed, *failure};
  bool all_old = true;
  for (const JournalEntry& entry : journal.entries) {
    PageRun& run = runs.Holding(entry.offset);
    const uint8_t now = run.OldAt(entry.offset);
    // A byte that holds neither value was written by someone else.
    if (now != entry.old_value && now != entry.new_value) return {Verdict::kChangedSince};
    all_old = all_old && now == entry.old_value;
    run.NewAt(entry.offset) = entry.old_value;
  }
  if (all_old) return {Verdict::kAllOld};
  // Each byte holds its old or its new value, but the game may have saved
  // other bytes since: only the whole file's digest tells.
  uint64_t digest = 0;
  if (auto failure = DigestWithOldBytes(save_game, journal, digest)) {
    return {Verdict::kFailed, *failure};
  }
  if (digest != journal.digest) return {Verdict::kChangedSince};
  return assessment;
}

std::string NewestBackup(FileIo& io, const StateStore& state, const std::string& path) {
  const auto copies = ListBackups(io, BackupFolder(io, state, path), FileNameOf(path));
  return copies.empty() ? std::string() : copies.front().path;
}

RepairOutcome KeepAside(SaveGame& save_game, const StateStore& state, const std::string& path,
                        RepairResult result) {
  RepairOutcome outcome(result);
  if (auto failure = KeepJournalAside(save_game.Io(), path, outcome.kept_journal)) {
    return {RepairResult::kFailed, *failure};
  }
  outcome.newest_backup = NewestBackup(save_game.Io(), state, save_game.Path());
  return outcome;
}

RepairOutcome Undo(SaveGame& save_game, const std::string& path, const PageRuns& runs) {
  FileIo& io = save_game.Io();
  if (auto failure = runs.Write(save_game, Side::kNew)) return {RepairResult::kFailed, *failure};
  if (auto failure = io.Flush(save_game.File())) return {RepairResult::kFailed, *failure};
  bool holds = false;
  if (auto failure = runs.Holds(save_game, Side::kNew, holds)) {
    return {RepairResult::kFailed, *failure};
  }
  if (!holds) return {RepairResult::kFailed, "The saved game was changed while it was repaired"};
  if (auto failure = SpendJournal(io, path)) return {RepairResult::kFailed, *failure};
  io.RemoveFile(path);
  save_game.DropReadCache();
  save_game.RememberStatus();
  return {RepairResult::kUndone};
}

}  // namespace

RepairOutcome RepairUnfinishedCommit(SaveGame& save_game, const StateStore& state) {
  if (!state.Dir() || !save_game.IsOpen()) return {RepairResult::kNothingToRepair};
  FileIo& io = save_game.Io();
  if (auto problem = CheckOwnDirectories(io, *state.Dir(), state.JournalDir())) {
    RepairOutcome outcome(RepairResult::kUnsafeStateDir, problem->what);
    outcome.directory = problem->dir;
    return outcome;
  }
  const std::string path = JournalPath(state, save_game.KnownStatus());
  if (!io.StatusOfPath(path)) return {RepairResult::kNothingToRepair};
  if (auto problem = PrepareOwnDirectory(io, *state.Dir(), state.LockDir())) {
    RepairOutcome outcome(problem->unsafe ? RepairResult::kUnsafeStateDir : RepairResult::kFailed,
                          problem->what);
    outcome.directory = problem->dir;
    return outcome;
  }
  SaveGameLock lock;
  std::string failure;
  switch (lock.Take(io, state, save_game.KnownStatus(), failure)) {
    case LockResult::kTaken:
      break;
    case LockResult::kBusy:
      return {RepairResult::kBusy};
    case LockResult::kFailed:
      return {RepairResult::kFailed, failure};
  }
  const Assessment assessment = Assess(save_game, path);
  switch (assessment.verdict) {
    case Verdict::kNone:
      return {RepairResult::kNothingToRepair};
    case Verdict::kSpent:
    case Verdict::kAllOld:
      // Nothing to write back, so even a full disk keeps the file from
      // nobody; a journal that stays would only undo nothing.
      io.RemoveFile(path);
      return {RepairResult::kNothingToRepair};
    case Verdict::kChangedSince:
      return KeepAside(save_game, state, path, RepairResult::kChangedSince);
    case Verdict::kDamaged:
      return KeepAside(save_game, state, path, RepairResult::kDamagedJournal);
    case Verdict::kUndo:
      return Undo(save_game, path, *assessment.runs);
    case Verdict::kFailed:
      break;
  }
  return {RepairResult::kFailed, assessment.reason};
}

JournalInspection InspectJournal(SaveGame& save_game, const StateStore& state) {
  if (!state.Dir() || !save_game.IsOpen()) return {};
  FileIo& io = save_game.Io();
  if (auto problem = CheckOwnDirectories(io, *state.Dir(), state.JournalDir())) {
    return {JournalState::kUnsafeStateDir, problem->dir + " " + problem->what};
  }
  const std::string path = JournalPath(state, save_game.KnownStatus());
  if (!io.StatusOfPath(path)) return {};
  if (SaveGameLock::HeldByAnother(io, state, save_game.KnownStatus())) {
    return {JournalState::kInUse};
  }
  const Assessment assessment = Assess(save_game, path);
  switch (assessment.verdict) {
    case Verdict::kNone:
    case Verdict::kSpent:
      return {};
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

void RemoveSpentJournals(StateStore& state, FileIo& io) {
  for (const std::string& path : state.TakeJournals()) {
    platform::File file;
    if (io.OpenOwnFile(path, platform::Access::kReadOnly, file)) continue;
    std::array<uint8_t, kSpentMarkSize> mark{};
    if (io.ReadFully(file, mark.data(), mark.size(), 0)) continue;
    file.Close();
    // A journal that is not spent is the repair of a commit that failed.
    if (mark == std::array<uint8_t, kSpentMarkSize>{}) io.RemoveFile(path);
  }
}

}  // namespace sgedit
