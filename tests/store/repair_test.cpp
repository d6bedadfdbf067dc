// SPDX-License-Identifier: MIT
// The repair of a commit cut short: undone only on the very file it was cut
// short in, by content; every other journal is kept aside and the file left
// as it is.
#include "store/repair.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "store/commit.h"
#include "store/file_digest.h"
#include "store/history.h"
#include "store/journal.h"
#include "store/journal_file.h"
#include "store/lock_door.h"
#include "testing/failing_disk.h"
#include "testing/store_fixture.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::ReadFileBytes;
using testing::WriteFileBytes;
using Target = FailingIo::Target;
using Call = FailingIo::Call;

void WriteJournalBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteFileBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A journal as earlier versions wrote it: six bytes for each byte changed
// (SGEDITJ3), and before that also no digest after the change, times or
// texts (SGEDITJ2).
std::vector<uint8_t> EarlierVersionsJournal(const Journal& journal, bool with_digest_after) {
  std::vector<uint8_t> out;
  const auto number = [&](uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  const auto text = [&](std::string_view bytes) {
    out.insert(out.end(), bytes.begin(), bytes.end());
  };
  text(with_digest_after ? "SGEDITJ3" : "SGEDITJ2");
  number(journal.path.size(), 4);
  text(journal.path);
  for (const uint64_t field : {journal.device, journal.file_id, uint64_t(journal.born_ns),
                               uint64_t(journal.length), journal.digest}) {
    number(field, 8);
  }
  if (with_digest_after) {
    number(journal.digest_after.value_or(journal.digest), 8);
    number(uint64_t(journal.made_ns), 8);
    number(uint64_t(journal.undoes_ns), 8);
    number(journal.screen.size(), 2);
    number(journal.summary.size(), 2);
    text(journal.screen);
    text(journal.summary);
  }
  number(journal.entries.size(), 8);
  for (const JournalEntry& entry : journal.entries) {
    number(uint64_t(entry.offset), 4);
    number(entry.old_value, 1);
    number(entry.new_value, 1);
  }
  number(HashBytes(out), 8);
  return out;
}

uint64_t DigestOfText(const std::string& bytes) {
  return HashPages(0, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                   static_cast<int64_t>(bytes.size()));
}

class RepairTest : public ::testing::Test, protected testing::StoreFixture {
 protected:
  // The file as a commit of Z over c at offset 2 and Y over f at 5, cut short
  // after its first byte, leaves it, with that commit's journal.
  void SetUp() override {
    WriteFileBytes(path_, "abZdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    std::filesystem::create_directories(state_.JournalDir().Full());
  }

  Journal CutShortJournal() const {
    const auto& s = save_.OpenedStatus();
    return {path_,
            s.device,
            s.file_id,
            s.born_ns,
            s.length,
            DigestOfText("abcdefgh"),
            {{2, 'c', 'Z'}, {5, 'f', 'Y'}}};
  }
  std::string JournalFile() const { return state_.JournalPath(save_.OpenedStatus()).Full(); }
  // One case of a table from the start, the file opened as the editor opens
  // it (repaired, its digest known) where the file's times never move.
  void OpenAfresh(const std::string& bytes) {
    ASSERT_NO_FATAL_FAILURE(StartCase(bytes, true));
    std::filesystem::create_directories(state_.JournalDir().Full());
    RepairUnfinishedCommit(save_, record_, state_);
    record_.KnowDigest(save_, DigestOfText(bytes));
  }
  // What a commit does under the lock before its first write.
  void CountACommit() {
    DoorResult door = EnterByIdentity(io_, state_, save_.OpenedStatus());
    ASSERT_TRUE(door.lock.has_value());
    ASSERT_EQ(door.lock->CountCommit(), std::nullopt);
  }
  void LeaveJournal(const Journal& journal) {
    WriteJournalBytes(JournalFile(), EncodeJournal(journal));
  }

  // The files in the journal's directory but the lock's.
  std::vector<std::string> JournalDirNames() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(state_.JournalDir().Full())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(RepairTest, AChangeCutShortIsUndoneOnTheFileItWasCutShortIn) {
  LeaveJournal(CutShortJournal());
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kWouldUndo);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_TRUE(JournalDirNames().empty());
  EXPECT_EQ(save_.ReadSaveByte(2), 'c');
}

TEST_F(RepairTest, AChangeCutShortAfterAnotherSgeditsCommitIsUndone) {
  // Where the file's times never move, this open cannot see another
  // sgedit's commit by the file's status. Its own commit after it, its first
  // (with the digest worked out at the open) or a later one, is cut short
  // by a power cut once its write to the first page landed: the next open
  // must still undo it, also when the other closed the file in between,
  // which takes its journal file into the history.
  const std::string page(4096, '.');
  for (const bool first_commit : {true, false}) {
    for (const bool other_closed : {false, true}) {
      const std::string row = std::string("first commit: ") + (first_commit ? "yes" : "no") +
                              ", the other closed: " + (other_closed ? "yes" : "no");
      ASSERT_NO_FATAL_FAILURE(OpenAfresh(page + page));
      std::string expected = page + page;
      if (!first_commit) {
        ChangeSet before;
        before.Write(0, 'A', '.');
        ASSERT_EQ(CommitChanges(save_, record_, state_, before).result, CommitResult::kWritten);
        expected[0] = 'A';
      }
      SaveGame other(io_);
      WriteRecord other_record;
      ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
      ChangeSet others;
      others.Write(4100, 'B', '.');
      ASSERT_EQ(CommitChanges(other, other_record, state_, others).result, CommitResult::kWritten);
      expected[4100] = 'B';
      if (other_closed) {
        other.CloseSaveGame();
        SettleJournals(other_record, io_, state_);
      }
      ChangeSet cut_short;
      cut_short.Write(1, 'C', '.');
      cut_short.Write(4097, 'D', '.');
      ASSERT_EQ(CommitChanges(save_, record_, state_, cut_short).result, CommitResult::kWritten);
      std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(4097).put('.');

      SaveGame next(io_);
      WriteRecord next_record;
      ASSERT_EQ(next.OpenSaveGame(path_), std::nullopt);
      EXPECT_EQ(RepairUnfinishedCommit(next, next_record, state_).result, RepairResult::kUndone)
          << row;
      EXPECT_TRUE(ReadFileBytes(path_) == expected)
          << "the other commits made, the cut short one undone; " << row;
    }
  }
}

TEST_F(RepairTest, AChangeCutShortAfterACommitTheCountMightMissIsUndone) {
  // Where the file's times never move, the other sgedit's commit, once its
  // journal file has left the journal directory, can only be known by the
  // lock file's count. The count might miss it when it cannot be read or
  // written (then that commit writes nothing), when it began again in a
  // new lock file (the state directory was removed while this open had
  // counted one), or when that sgedit is killed once its bytes landed and
  // its journal is not the journal file's last whole one any more: a third
  // open's repair found the change whole and took it into the history, or a
  // third open's commit failed after it and left its own journal spent
  // there. This open, which had the file open all along, then commits; a
  // power cut leaves that commit in part in the file, and the next open
  // must undo it.
  const std::string page(4096, '.');
  struct Case {
    const char* name;
    std::function<void(SaveGame& other, WriteRecord& other_record)> missed_commit;
    bool others_change_made = true;
  };
  const auto commit_with_lock_fault = [&](Call call) {
    return [this, call](SaveGame& other, WriteRecord& other_record) {
      ChangeSet others;
      others.Write(4100, 'B', '.');
      io_.faults = {{Target::kLock, call, io_.Count(Target::kLock, call) + 1, true}};
      ASSERT_EQ(CommitChanges(other, other_record, state_, others).result, CommitResult::kNoLock);
      io_.faults.clear();
      other.CloseSaveGame();
      SettleJournals(other_record, io_, state_);
    };
  };
  // The other's commit killed once its write landed: its journal after
  // this open's, whole, its count, and the byte it changed.
  const auto leave_killed_commit = [&](SaveGame& other) {
    const auto& s = other.OpenedStatus();
    ASSERT_NO_FATAL_FAILURE(CountACommit());
    std::string as_found = page + page;
    as_found[0] = 'A';
    Journal killed{path_,
                   s.device,
                   s.file_id,
                   s.born_ns,
                   s.length,
                   DigestOfText(as_found),
                   {{4100, '.', 'B'}}};
    std::string after = as_found;
    after[4100] = 'B';
    killed.digest_after = DigestOfText(after);
    // After the journals in the journal file, when the other's repair at
    // its open did not take it into the history.
    JournalLog log;
    ReadJournalLog(io_, state_.JournalPath(s), log);
    std::string journals(std::filesystem::exists(JournalFile()) ? ReadFileBytes(JournalFile())
                                                                : "");
    const std::vector<uint8_t> bytes = EncodeJournal(killed);
    journals.resize(std::max(journals.size(), log.end + bytes.size()), '\0');
    std::copy(bytes.begin(), bytes.end(), journals.begin() + static_cast<std::ptrdiff_t>(log.end));
    WriteFileBytes(JournalFile(), journals);
    std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(4100).put('B');
  };
  const Case cases[] = {
      {"the state directory was removed, and its count began again",
       [this](SaveGame& other, WriteRecord& other_record) {
         // Its lock file closed first: Windows removes no file held open.
         io_.Close(record_.lock_file.file);
         std::filesystem::remove_all(state_dir_.path());
         std::filesystem::create_directories(state_dir_.path());
         ChangeSet others;
         others.Write(4100, 'B', '.');
         ASSERT_EQ(CommitChanges(other, other_record, state_, others).result,
                   CommitResult::kWritten);
         other.CloseSaveGame();
         SettleJournals(other_record, io_, state_);
       }},
      {"its count could not be read", commit_with_lock_fault(Call::kRead), false},
      {"its count could not be written", commit_with_lock_fault(Call::kWrite), false},
      {"killed after its write, made whole by a third open's repair",
       [&](SaveGame& other, WriteRecord&) {
         leave_killed_commit(other);
         SaveGame third(io_);
         WriteRecord third_record;
         ASSERT_EQ(third.OpenSaveGame(path_), std::nullopt);
         ASSERT_EQ(RepairUnfinishedCommit(third, third_record, state_).result,
                   RepairResult::kKeptWhole);
       }},
      {"killed after its write, and a third open's commit after it failed",
       [&](SaveGame& other, WriteRecord&) {
         SaveGame third(io_);
         WriteRecord third_record;
         ASSERT_EQ(third.OpenSaveGame(path_), std::nullopt);
         RepairUnfinishedCommit(third, third_record, state_);
         leave_killed_commit(other);
         ChangeSet refused;
         refused.Write(4102, 'E', '.');
         io_.faults = {
             {Target::kJournal, Call::kFlush, io_.Count(Target::kJournal, Call::kFlush) + 1}};
         ASSERT_EQ(CommitChanges(third, third_record, state_, refused).result,
                   CommitResult::kNoJournal);
         io_.faults.clear();
       }},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(OpenAfresh(page + page));
    // Not this open's first commit, which the backup taken then would check.
    ChangeSet before;
    before.Write(0, 'A', '.');
    ASSERT_EQ(CommitChanges(save_, record_, state_, before).result, CommitResult::kWritten);
    std::string expected = page + page;
    expected[0] = 'A';
    if (c.others_change_made) expected[4100] = 'B';
    SaveGame other(io_);
    WriteRecord other_record;
    ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
    RepairUnfinishedCommit(other, other_record, state_);
    c.missed_commit(other, other_record);
    ASSERT_TRUE(ReadFileBytes(path_) == expected) << c.name;

    ChangeSet cut_short;
    cut_short.Write(1, 'C', '.');
    cut_short.Write(4097, 'D', '.');
    ASSERT_EQ(CommitChanges(save_, record_, state_, cut_short).result, CommitResult::kWritten)
        << c.name;
    std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(4097).put('.');

    SaveGame next(io_);
    WriteRecord next_record;
    ASSERT_EQ(next.OpenSaveGame(path_), std::nullopt);
    EXPECT_EQ(RepairUnfinishedCommit(next, next_record, state_).result, RepairResult::kUndone)
        << c.name;
    EXPECT_TRUE(ReadFileBytes(path_) == expected)
        << "the other's commit made, the cut short one undone; " << c.name;
  }
}

TEST_F(RepairTest, ACommitNeverBuriesTheJournalOfAnotherSgeditKilledInItsCommit) {
  // Another sgedit was killed in its commit, after its journal: after its
  // count and its first write, or before either. Where the file's times
  // never move, this open's commit comes next: it must not go after a
  // change in part in the file, and need not stop for one that never wrote
  // a byte.
  const struct {
    const char* name;
    bool first_write_landed;
    CommitResult next_commit;
    const char* after_next_open;
  } cases[] = {
      {"killed after its first write", true, CommitResult::kLeftForRepair, "abcdefgh"},
      {"killed before it wrote", false, CommitResult::kWritten, "abcdefgX"},
  };
  for (const auto& c : cases) {
    ASSERT_NO_FATAL_FAILURE(OpenAfresh("abcdefgh"));
    Journal killed = CutShortJournal();
    killed.digest_after = DigestOfText("abZdefYh");
    LeaveJournal(killed);
    if (c.first_write_landed) {
      ASSERT_NO_FATAL_FAILURE(CountACommit());
      std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(2).put('Z');
    }
    ChangeSet next;
    next.Write(7, 'X', 'h');
    EXPECT_EQ(CommitChanges(save_, record_, state_, next).result, c.next_commit) << c.name;
    save_.CloseSaveGame();
    SettleJournals(record_, io_, state_);

    SaveGame reopened(io_);
    WriteRecord reopened_record;
    ASSERT_EQ(reopened.OpenSaveGame(path_), std::nullopt);
    RepairUnfinishedCommit(reopened, reopened_record, state_);
    EXPECT_EQ(ReadFileBytes(path_), c.after_next_open) << c.name;
    EXPECT_EQ(ReadHistory(io_, state_, path_).size(), c.first_write_landed ? 0U : 1U) << c.name;
  }
}

TEST_F(RepairTest, AChangeCutShortIsFoundAfterTheDiskComesBackWithAnotherDeviceNumber) {
  if (save_.OpenedStatus().born_ns == 0) GTEST_SKIP() << "this file system keeps no birth time";
  LeaveJournal(CutShortJournal());
  const std::string journal = JournalFile();
  // Mounted again: the same file, its number and birth time, another device.
  io_.device_offset = 7;
  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ASSERT_NE(state_.JournalPath(save_.OpenedStatus()).Full(), journal);
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kWouldUndo);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_FALSE(std::filesystem::exists(journal));
}

TEST_F(RepairTest, AJournalThatDoesNotFitTheFileIsKeptAsideAndTheFileLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(Journal&)> change;
    std::string file;
    RepairResult result;
  } cases[] = {
      {"a byte holds neither value", [](Journal&) {}, "abQdefgh", RepairResult::kChangedSince},
      // The game saved other bytes after the crash.
      {"the game saved since", [](Journal&) {}, "abZdefgX", RepairResult::kChangedSince},
      // Another file of the same length under the same identity (a freed
      // inode is reused at once).
      {"another file of the same length", [](Journal& j) { j.digest = DigestOfText("zzcdefgh"); },
       "abZdefgh", RepairResult::kChangedSince},
      {"another length", [](Journal& j) { j.length += 1; }, "abZdefgh",
       RepairResult::kChangedSince},
      {"an offset past the end", [](Journal& j) { j.entries[1].offset = 8; }, "abZdefgh",
       RepairResult::kDamagedJournal},
  };
  for (const Case& c : cases) {
    for (const auto& name : JournalDirNames()) {
      std::filesystem::remove(state_.JournalDir().Full() + "/" + name);
    }
    WriteFileBytes(path_, c.file);
    ASSERT_EQ(record_.RememberStatus(save_), std::nullopt);
    Journal journal = CutShortJournal();
    c.change(journal);
    LeaveJournal(journal);
    const std::string journal_bytes = ReadFileBytes(JournalFile());
    const RepairOutcome repair = RepairUnfinishedCommit(save_, record_, state_);
    EXPECT_EQ(repair.result, c.result) << c.name;
    EXPECT_EQ(ReadFileBytes(path_), c.file) << c.name;
    EXPECT_EQ(ReadFileBytes(repair.kept_journal), journal_bytes) << c.name;
    EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kNone)
        << c.name << ": kept aside, no commit overwrites it";
  }
}

TEST_F(RepairTest, AJournalOfAReplacedFileIsToldOfAndKept) {
  LeaveJournal(CutShortJournal());
  const std::string journal = JournalFile();
  const std::string journal_bytes = ReadFileBytes(journal);
  // The game put a new file in place of the one the change was cut short
  // in: no file claims the journal by its name any more.
  const std::string replacement = dir_.Path("GAME1.NEW");
  save_.CloseSaveGame();  // Windows renames nothing over an open file
  WriteFileBytes(replacement, "abZdefgh");
  std::filesystem::rename(replacement, path_);
  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ASSERT_NE(state_.JournalPath(save_.OpenedStatus()).Full(), journal);

  const JournalInspection inspection = InspectJournal(save_, state_);
  EXPECT_EQ(inspection.state, JournalState::kNone);
  EXPECT_EQ(inspection.other_files_journals, std::vector<std::string>{journal});
  const RepairOutcome repair = RepairUnfinishedCommit(save_, record_, state_);
  EXPECT_EQ(repair.result, RepairResult::kNothingToRepair);
  EXPECT_EQ(repair.other_files_journals, std::vector<std::string>{journal});
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
  EXPECT_EQ(ReadFileBytes(journal), journal_bytes) << "never applied, never removed";
  ChangeSet change;
  change.Write(7, 'H', 'h');
  EXPECT_EQ(CommitChanges(save_, record_, state_, change).result, CommitResult::kWritten);
  SettleJournals(record_, io_, state_);
  EXPECT_EQ(ReadFileBytes(journal), journal_bytes) << "nor removed with the new file's own";
}

TEST_F(RepairTest, AWholeChangeIsKeptButAnEarlierVersionsJournalOfItIsUndone) {
  // Both bytes landed. A journal that knows the digest after the change
  // stands for a change made; one written by an earlier version, which
  // marked its journals spent once their change was made, for one cut short.
  WriteFileBytes(path_, "abZdeYgh");
  ASSERT_EQ(record_.RememberStatus(save_), std::nullopt);
  Journal journal = CutShortJournal();
  journal.digest_after = DigestOfText("abZdeYgh");
  LeaveJournal(journal);
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kMadeWhole);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kKeptWhole);
  EXPECT_EQ(ReadFileBytes(path_), "abZdeYgh");
  EXPECT_FALSE(std::filesystem::exists(JournalFile()));
  ASSERT_EQ(ReadHistory(io_, state_, path_).size(), 1u) << "the change kept is in the history";
  std::filesystem::remove_all(state_.JournalDir().Full());
  std::filesystem::create_directories(state_.JournalDir().Full());

  // The same change as the version before wrote it, after a journal that
  // version spent (its magic zeroed), which the journals after it are read
  // past: kept the same.
  Journal given_up = CutShortJournal();
  given_up.digest_after = DigestOfText("Abcdefgh");
  std::vector<uint8_t> log = EarlierVersionsJournal(given_up, true);
  std::fill_n(log.begin(), kSpentMarkSize, 0);
  const std::vector<uint8_t> made = EarlierVersionsJournal(journal, true);
  log.insert(log.end(), made.begin(), made.end());
  WriteJournalBytes(JournalFile(), log);
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kMadeWhole);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kKeptWhole);
  EXPECT_EQ(ReadFileBytes(path_), "abZdeYgh");
  EXPECT_EQ(ReadHistory(io_, state_, path_).size(), 1u);
  std::filesystem::remove_all(state_.JournalDir().Full());
  std::filesystem::create_directories(state_.JournalDir().Full());

  // As the versions before that wrote it, with no after-digest: undone.
  WriteJournalBytes(JournalFile(), EarlierVersionsJournal(journal, false));
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kWouldUndo);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

TEST_F(RepairTest, AFileBornAfterTheJournalIsAnotherFile) {
  if (save_.OpenedStatus().born_ns == 0) GTEST_SKIP() << "this file system keeps no birth time";
  Journal journal = CutShortJournal();
  journal.born_ns += 1;
  LeaveJournal(journal);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kChangedSince);
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
}

TEST_F(RepairTest, AJournalThatCannotBeDecodedIsKeptAsideWithTheFileAsItIs) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
  } cases[] = {
      {"a bad checksum", [](std::vector<uint8_t>& b) { b[20] ^= 1; }},
      {"torn", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = EncodeJournal(CutShortJournal());
    c.damage(bytes);
    WriteJournalBytes(JournalFile(), bytes);
    EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kDamaged) << c.name;
    const RepairOutcome repair = RepairUnfinishedCommit(save_, record_, state_);
    EXPECT_EQ(repair.result, RepairResult::kDamagedJournal) << c.name;
    EXPECT_EQ(ReadFileBytes(path_), "abZdefgh") << c.name;
    EXPECT_EQ(ReadFileBytes(repair.kept_journal).size(), bytes.size()) << c.name;
  }
}

TEST_F(RepairTest, AJournalLongerThanAnyCommitWritesIsNotRead) {
  LeaveJournal(CutShortJournal());
  // Just past the limit: a file system that allocates what a file is
  // extended to (Windows') must not need much room for it.
  std::filesystem::resize_file(JournalFile(), kLargestJournalLog + 1);
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kDamagedJournal);
  EXPECT_EQ(io_.Count(Target::kJournal, Call::kRead), 0);
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
}

TEST_F(RepairTest, AJournalThatUndoesNothingIsRemovedWithoutAWordEvenOnAFullDisk) {
  WriteFileBytes(path_, "abcdefgh");
  ASSERT_EQ(record_.RememberStatus(save_), std::nullopt);
  for (const bool spent : {true, false}) {
    std::vector<uint8_t> bytes = EncodeJournal(CutShortJournal());
    if (spent) std::fill_n(bytes.begin(), kSpentMarkSize, 0);
    WriteJournalBytes(JournalFile(), bytes);
    io_.faults = {{Target::kSaveGame, Call::kWrite, 1, true},
                  {Target::kJournal, Call::kWrite, 1, true}};
    EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kNothingToRepair)
        << spent;
    EXPECT_TRUE(JournalDirNames().empty()) << spent;
    EXPECT_EQ(io_.Count(Target::kSaveGame, Call::kWrite), 0) << spent;
  }
}

TEST_F(RepairTest, AJournalThatUndoesNothingTakesNoChangeMadeWithIt) {
  // The journal file holds a change made (Z over c, in the file), then one
  // whose commit was killed before it wrote a byte (Y over f, not in the
  // file). The disk is too full to spend that one, at the next open and
  // at the one after; the change made must still reach the history.
  Journal made = CutShortJournal();
  made.entries = {{2, 'c', 'Z'}};
  made.digest_after = DigestOfText("abZdefgh");
  Journal never_written = CutShortJournal();
  never_written.entries = {{5, 'f', 'Y'}};
  never_written.digest = DigestOfText("abZdefgh");
  never_written.digest_after = DigestOfText("abZdeYgh");
  std::vector<uint8_t> bytes = EncodeJournal(made);
  const std::vector<uint8_t> last = EncodeJournal(never_written);
  bytes.insert(bytes.end(), last.begin(), last.end());
  WriteJournalBytes(JournalFile(), bytes);
  io_.faults = {{Target::kJournal, Call::kWrite, 1, true}};
  for (int open = 0; open < 2; ++open) {
    SaveGame next(io_);
    WriteRecord next_record;
    ASSERT_EQ(next.OpenSaveGame(path_), std::nullopt);
    EXPECT_EQ(RepairUnfinishedCommit(next, next_record, state_).result,
              RepairResult::kNothingToRepair);
  }
  std::vector<int64_t> changed;
  for (const Journal& change : ReadHistory(io_, state_, path_)) {
    for (const JournalEntry& entry : change.entries) changed.push_back(entry.offset);
  }
  EXPECT_EQ(changed, std::vector<int64_t>{2}) << "the change made, and only it, in the history";
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
}

TEST_F(RepairTest, AJournalThatCannotBeReadIsKeptAndTheRepairFails) {
  LeaveJournal(CutShortJournal());
  io_.faults = {{Target::kJournal, Call::kRead, 1, true, EIO}};
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kUnreadable);
  const RepairOutcome repair = RepairUnfinishedCommit(save_, record_, state_);
  EXPECT_EQ(repair.result, RepairResult::kFailed);
  EXPECT_EQ(repair.reason, "Input/output error");
  EXPECT_TRUE(std::filesystem::exists(JournalFile())) << "a journal not read is never removed";
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
}

TEST_F(RepairTest, AShorterJournalOverALongerSpentOneIsReadToItsOwnEnd) {
  Journal longer = CutShortJournal();
  for (int64_t p = 6; p < 8; ++p) longer.entries.push_back({p, 'g', '!'});
  LeaveJournal(longer);
  const std::vector<uint8_t> shorter = EncodeJournal(CutShortJournal());
  std::fstream(JournalFile(), std::ios::in | std::ios::out | std::ios::binary)
      .write(reinterpret_cast<const char*>(shorter.data()),
             static_cast<std::streamsize>(shorter.size()));
  EXPECT_EQ(RepairUnfinishedCommit(save_, record_, state_).result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

}  // namespace
}  // namespace sgedit
