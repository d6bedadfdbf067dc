#include "savegame/commit.h"

#include <algorithm>
#include <array>

#include "savegame/backup.h"
#include "savegame/journal.h"

namespace sgedit {
namespace {

// Staged bytes this close together are written as one stretch, the bytes
// between them written back as they were read a moment before: Show Map's
// cells, every fourth byte of 65533, become one write instead of 16384.
constexpr int64_t kLargestGap = 16;

// One write's worth of the file: the bytes as read just before the commit,
// and as the commit leaves them.
struct Span {
  int64_t first = 0;
  std::vector<uint8_t> old_bytes;
  std::vector<uint8_t> new_bytes;

  uint8_t& OldAt(int64_t offset) { return old_bytes[static_cast<size_t>(offset - first)]; }
  uint8_t& NewAt(int64_t offset) { return new_bytes[static_cast<size_t>(offset - first)]; }
};

// The spans over ascending offsets.
std::vector<Span> SpansOver(const std::vector<int64_t>& offsets) {
  std::vector<Span> spans;
  for (size_t i = 0; i < offsets.size();) {
    size_t j = i;
    while (j + 1 < offsets.size() && offsets[j + 1] - offsets[j] <= kLargestGap) ++j;
    const auto size = static_cast<size_t>(offsets[j] - offsets[i] + 1);
    spans.push_back({offsets[i], std::vector<uint8_t>(size), {}});
    i = j + 1;
  }
  return spans;
}

// Reads every span's bytes as the file holds them now; new_bytes starts as a copy.
platform::Failure ReadSpans(SaveGame& save_game, std::vector<Span>& spans) {
  for (Span& span : spans) {
    if (auto failure = save_game.Io().ReadFully(save_game.File(), span.old_bytes.data(),
                                                span.old_bytes.size(), span.first)) {
      return failure;
    }
    span.new_bytes = span.old_bytes;
  }
  return std::nullopt;
}

enum class Side { kOld, kNew };

// Writes one side of every span and flushes the file.
platform::Failure WriteSpans(SaveGame& save_game, const std::vector<Span>& spans, Side side) {
  FileIo& io = save_game.Io();
  for (const Span& span : spans) {
    const auto& bytes = side == Side::kNew ? span.new_bytes : span.old_bytes;
    if (auto failure = io.WriteFully(save_game.File(), bytes.data(), bytes.size(), span.first)) {
      return failure;
    }
  }
  return io.Flush(save_game.File());
}

// The spans holding offsets asked for in ascending order, found in one pass.
class SpanCursor {
 public:
  explicit SpanCursor(std::vector<Span>& spans) : spans_(spans) {}
  Span& Holding(int64_t offset) {
    while (spans_[at_].first + static_cast<int64_t>(spans_[at_].old_bytes.size()) <= offset) ++at_;
    return spans_[at_];
  }

 private:
  std::vector<Span>& spans_;
  size_t at_ = 0;
};

// How much of the known status the open file must still have: all of it
// before the writes; after them (which changed its times) its length.
enum class Still { kUnchanged, kSameLength };

// Whether the path still names the open file, which still has a name and is
// as it is known to be.
bool StillTheKnownFile(const SaveGame& save_game, Still still) {
  const platform::FileStatus& known = save_game.KnownStatus();
  const auto by_path = platform::StatusOfPath(save_game.Path());
  const auto by_file = platform::StatusOf(save_game.File());
  if (!by_path || !by_file || !by_path->SameFile(known) || !by_file->linked) return false;
  return still == Still::kUnchanged ? by_file->Unchanged(known) : by_file->length == known.length;
}

std::string JournalPath(const SaveGame& save_game, const StateStore& state) {
  return state.JournalDir() + platform::kPathSeparator + JournalFileName(save_game.KnownStatus());
}

// Writes the journal and flushes it. Its file stays from one commit to the
// next (it is spent, not removed, when a commit ends), so only the first
// commit of a run to a file creates it and flushes the directory.
platform::Failure WriteJournal(FileIo& io, StateStore& state, const std::string& path,
                               const Journal& journal) {
  if (auto failure = platform::MakeDirectories(state.JournalDir())) return failure;
  const bool create = !platform::StatusOfPath(path).has_value();
  platform::File file;
  if (auto failure = create ? io.CreateNew(path, file)
                            : io.OpenExisting(path, platform::Access::kReadWrite, file)) {
    return failure;
  }
  state.RememberJournal(path);
  const std::vector<uint8_t> bytes = EncodeJournal(journal);
  if (auto failure = io.WriteFully(file, bytes.data(), bytes.size(), 0)) return failure;
  if (auto failure = io.Flush(file)) return failure;
  return create ? platform::FlushDirectory(state.JournalDir()) : std::nullopt;
}

// Marks the journal spent: the change it describes was made, or undone.
platform::Failure SpendJournal(FileIo& io, const std::string& path) {
  platform::File file;
  if (auto failure = io.OpenExisting(path, platform::Access::kReadWrite, file)) return failure;
  const std::array<uint8_t, kSpentMarkSize> zeros{};
  if (auto failure = io.WriteFully(file, zeros.data(), zeros.size(), 0)) return failure;
  return io.Flush(file);
}

// Reads the journal at path into journal, which stays empty when the file
// holds no whole one. Gives the system's reason when it cannot be read: then
// it may well be a whole one.
platform::Failure ReadJournal(FileIo& io, const std::string& path,
                              std::optional<Journal>& journal) {
  platform::File file;
  if (auto failure = io.OpenExisting(path, platform::Access::kReadOnly, file)) return failure;
  const auto status = platform::StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  std::vector<uint8_t> bytes(static_cast<size_t>(status->length));
  if (auto failure = io.ReadFully(file, bytes.data(), bytes.size(), 0)) return failure;
  journal = DecodeJournal(bytes);
  return std::nullopt;
}

class Transaction {
 public:
  Transaction(SaveGame& save_game, StateStore& state)
      : save_game_(save_game), io_(save_game.Io()), state_(state) {}

  CommitOutcome Run(const ChangeSet& changes) {
    save_game_.DropReadCache();
    if (!save_game_.IsOpen() || !StillTheKnownFile(save_game_, Still::kUnchanged)) {
      return {CommitResult::kFileChanged};
    }
    if (const auto& failure = save_game_.ReadFailure()) {
      return {CommitResult::kUnreadable, *failure};
    }
    const std::vector<StagedByte>& staged = changes.Bytes();
    std::vector<int64_t> offsets;
    offsets.reserve(staged.size());
    for (const StagedByte& b : staged) {
      if (b.offset < 0 || b.offset >= save_game_.SaveGameLength()) {
        return {CommitResult::kOutsideFile,
                "Offset " + std::to_string(b.offset) + " lies outside the file"};
      }
      offsets.push_back(b.offset);
    }
    if (staged.empty()) return {CommitResult::kWritten};

    spans_ = SpansOver(offsets);
    if (auto failure = ReadSpans(save_game_, spans_)) return {CommitResult::kUnreadable, *failure};
    const platform::FileStatus& known = save_game_.KnownStatus();
    Journal journal{save_game_.Path(), known.device, known.file_id, known.length, {}};
    journal.entries.reserve(staged.size());
    SpanCursor cursor(spans_);
    for (const StagedByte& b : staged) {
      Span& span = cursor.Holding(b.offset);
      const uint8_t old_value = span.OldAt(b.offset);
      if (b.read_as && *b.read_as != old_value) return {CommitResult::kFileChanged};
      span.NewAt(b.offset) = b.value;
      journal.entries.push_back({b.offset, old_value, b.value});
    }

    if (!state_.Dir()) {
      return {CommitResult::kNoJournal, "The environment names no state directory", ""};
    }
    if (!state_.BackedUp(save_game_.KnownStatus())) {
      if (auto failure = BackUpSaveGame(save_game_, state_.BackupDir(), BackupStamp())) {
        return {CommitResult::kNoBackup, *failure, state_.BackupDir()};
      }
      state_.MarkBackedUp(save_game_.KnownStatus());
    }
    journal_path_ = JournalPath(save_game_, state_);
    if (auto failure = WriteJournal(io_, state_, journal_path_, journal)) {
      // The saved game is untouched: a journal written in part stands for
      // nothing, and one written whole would only undo nothing.
      SpendJournal(io_, journal_path_);
      return {CommitResult::kNoJournal, *failure, state_.JournalDir()};
    }

    if (auto failure = WriteSpans(save_game_, spans_, Side::kNew)) return RollBack(*failure);
    // Another program may have truncated or replaced it while they ran.
    if (!StillTheKnownFile(save_game_, Still::kSameLength)) {
      return RollBack("The saved game was replaced or changed while it was written");
    }
    if (auto failure = SpendJournal(io_, journal_path_)) return RollBack(*failure);
    save_game_.RememberStatus();
    return {CommitResult::kWritten};
  }

 private:
  CommitOutcome RollBack(const std::string& reason) {
    if (WriteSpans(save_game_, spans_, Side::kOld)) return {CommitResult::kLeftForRepair, reason};
    // With the old bytes back, a journal that stays would only undo nothing.
    SpendJournal(io_, journal_path_);
    save_game_.RememberStatus();
    return {CommitResult::kRolledBack, reason};
  }

  SaveGame& save_game_;
  FileIo& io_;
  StateStore& state_;
  std::vector<Span> spans_;
  std::string journal_path_;
};

}  // namespace

CommitOutcome CommitChanges(SaveGame& save_game, StateStore& state, const ChangeSet& changes) {
  return Transaction(save_game, state).Run(changes);
}

bool HasUnfinishedCommit(const SaveGame& save_game, const StateStore& state) {
  if (!state.Dir() || !save_game.IsOpen()) return false;
  const std::string path = JournalPath(save_game, state);
  if (!platform::StatusOfPath(path)) return false;
  std::optional<Journal> journal;
  // One that cannot be read is taken to be waiting: the repair will say why.
  return ReadJournal(save_game.Io(), path, journal) || journal.has_value();
}

RepairOutcome RepairUnfinishedCommit(SaveGame& save_game, const StateStore& state) {
  if (!state.Dir() || !save_game.IsOpen()) return {RepairResult::kNothingToRepair};
  const std::string path = JournalPath(save_game, state);
  if (!platform::StatusOfPath(path)) return {RepairResult::kNothingToRepair};
  FileIo& io = save_game.Io();
  std::optional<Journal> journal;
  if (auto failure = ReadJournal(io, path, journal)) return {RepairResult::kFailed, *failure};
  if (!journal) {
    // Spent, or cut short while it was written, before the saved game was
    // touched: it stands for nothing.
    io.RemoveFile(path);
    return {RepairResult::kNothingToRepair};
  }
  if (!journal->Describes(save_game.KnownStatus())) {
    return {RepairResult::kLeftAlone};
  }
  std::vector<int64_t> offsets;
  for (const JournalEntry& entry : journal->entries) {
    if (entry.offset < 0 || entry.offset >= save_game.SaveGameLength() ||
        (!offsets.empty() && entry.offset <= offsets.back())) {
      return {RepairResult::kLeftAlone};
    }
    offsets.push_back(entry.offset);
  }
  std::vector<Span> spans = SpansOver(offsets);
  if (auto failure = ReadSpans(save_game, spans)) return {RepairResult::kFailed, *failure};
  SpanCursor cursor(spans);
  for (const JournalEntry& entry : journal->entries) {
    Span& span = cursor.Holding(entry.offset);
    const uint8_t now = span.OldAt(entry.offset);
    if (now != entry.old_value && now != entry.new_value) return {RepairResult::kLeftAlone};
    span.NewAt(entry.offset) = entry.old_value;
  }
  if (auto failure = WriteSpans(save_game, spans, Side::kNew)) {
    return {RepairResult::kFailed, *failure};
  }
  if (auto failure = SpendJournal(io, path)) return {RepairResult::kFailed, *failure};
  io.RemoveFile(path);
  save_game.DropReadCache();
  save_game.RememberStatus();
  return {RepairResult::kUndone};
}

void RemoveSpentJournals(StateStore& state, FileIo& io) {
  for (const std::string& path : state.TakeJournals()) {
    platform::File file;
    if (io.OpenExisting(path, platform::Access::kReadOnly, file)) continue;
    std::array<uint8_t, kSpentMarkSize> mark{};
    if (io.ReadFully(file, mark.data(), mark.size(), 0)) continue;
    file.Close();
    // A journal that is not spent is the repair of a commit that failed.
    if (mark == std::array<uint8_t, kSpentMarkSize>{}) io.RemoveFile(path);
  }
}

}  // namespace sgedit
