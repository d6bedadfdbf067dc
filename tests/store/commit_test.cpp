// SPDX-License-Identifier: MIT
// The commit as a transaction on real files: it writes only on the file the
// screen was built from, by one sgedit at a time, after a backup and a
// flushed journal, and tells the truth about what the file holds after a
// failure.
#include "store/commit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "store/backup.h"
#include "store/history.h"
#include "store/journal_file.h"
#include "store/repair.h"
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

// Writes over the file's bytes in place, as the game saves: the same file,
// the same length, newer times.
void GameSavesInPlace(const std::string& path, const std::string& bytes) {
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << bytes;
}

std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CommitTest : public ::testing::Test, protected testing::StoreFixture {
 protected:
  void SetUp() override {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  // Z over the c at offset 2 that the screen showed.
  static ChangeSet ZForC() {
    ChangeSet change;
    change.Write(2, 'Z', 'c');
    return change;
  }

  platform::OwnPath BackupFolderOf(const std::string& path) {
    return state_.BackupFolder(io_, path);
  }
};

TEST_F(CommitTest, WritesTheBytesAfterABackupAndLeavesNoJournal) {
  ChangeSet change = ZForC();
  change.WriteWord(4, -2, 0x6665);
  EXPECT_EQ(CommitChanges(save_, record_, state_, change).result, CommitResult::kWritten);
  EXPECT_EQ(ReadFileBytes(path_), "abZd\xFE\xFFgh");
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kMadeWhole)
      << "a made change's journal is left as it is until the close";
  SettleJournals(record_, io_, state_);
  const std::vector<std::string> names = NamesIn(state_.JournalDir().Full());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(names[0].ends_with(".1.1.changes")) << names[0] << ": in the history at the close";
  const auto backups = ListBackups(io_, BackupFolderOf(path_), "GAME1.SAV");
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(ReadFileBytes(backups[0].path.Full()), "abcdefgh");

  // The program's own commit is no change by another: the next one goes on,
  // without another backup.
  ChangeSet next;
  next.Write(0, 'A', 'a');
  EXPECT_EQ(CommitChanges(save_, record_, state_, next).result, CommitResult::kWritten);
  EXPECT_EQ(ReadFileBytes(path_), "AbZd\xFE\xFFgh");
  EXPECT_EQ(ListBackups(io_, BackupFolderOf(path_), "GAME1.SAV").size(), 1u);
}

TEST_F(CommitTest, ALaterCommitFlushesTheJournalAndTheFileAndNothingElse) {
  ASSERT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kWritten);
  io_.Reset();
  ChangeSet next;
  next.Write(0, 'A', 'a');
  ASSERT_EQ(CommitChanges(save_, record_, state_, next).result, CommitResult::kWritten);
  for (const Target target :
       {Target::kJournal, Target::kLock, Target::kBackup, Target::kSaveGame}) {
    EXPECT_EQ(io_.Count(target, Call::kFlushDirectory), 0);
    EXPECT_EQ(io_.Count(target, Call::kFlush),
              target == Target::kJournal || target == Target::kSaveGame ? 1 : 0);
  }
  // The journal the second commit left, read back as the next open would.
  EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kMadeWhole);
  // It lies after the first one, within the length the first one gave the
  // file: its flush had no new length to record.
  const platform::OwnPath journal = state_.JournalPath(save_.OpenedStatus());
  JournalLog log;
  ASSERT_EQ(ReadJournalLog(io_, journal, log), std::nullopt);
  EXPECT_EQ(log.journals.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(journal.Full()), kJournalFileGrowth);
}

TEST_F(CommitTest, EachOpenBacksUpWhatTheNewestBackupDoesNotHold) {
  const auto commit_after_open = [&](char value) {
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    ChangeSet change;
    change.Write(7, value);
    ASSERT_EQ(CommitChanges(save_, record_, state_, change).result, CommitResult::kWritten);
  };
  commit_after_open('1');
  // Opened again as the commit left it: the newest backup is of the bytes
  // before that commit, so these are backed up too.
  commit_after_open('2');
  GameSavesInPlace(path_, "SAVED");
  commit_after_open('3');
  std::vector<std::string> held;
  for (const BackupCopy& copy : ListBackups(io_, BackupFolderOf(path_), "GAME1.SAV")) {
    held.push_back(ReadFileBytes(copy.path.Full()));
  }
  EXPECT_EQ(held, (std::vector<std::string>{"SAVEDfg2", "abcdefg1", "abcdefgh"}));
}

TEST_F(CommitTest, TheNewestBackupAloneDecidesWhetherTheFileIsBackedUpAgain) {
  const auto commit_after_open = [&](char value) {
    EXPECT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    ChangeSet change;
    change.Write(7, value);
    return CommitChanges(save_, record_, state_, change).result;
  };
  const auto held = [&] {
    std::vector<std::string> bytes;
    for (const BackupCopy& copy : ListBackups(io_, BackupFolderOf(path_), "GAME1.SAV")) {
      bytes.push_back(ReadFileBytes(copy.path.Full()));
    }
    return bytes;
  };
  // h, then 1, then h again: the file as it is matches the oldest copy, not
  // the newest, so it is backed up once more.
  ASSERT_EQ(commit_after_open('1'), CommitResult::kWritten);
  ASSERT_EQ(commit_after_open('h'), CommitResult::kWritten);
  ASSERT_EQ(commit_after_open('2'), CommitResult::kWritten);
  EXPECT_EQ(held(), (std::vector<std::string>{"abcdefgh", "abcdefg1", "abcdefgh"}));
  // A commit whose journal could not be written left a backup of the file
  // as it is; the next one after the open takes that copy as it is.
  io_.Reset();
  io_.faults = {{Target::kJournal, Call::kWrite}};
  ASSERT_EQ(commit_after_open('3'), CommitResult::kNoJournal);
  io_.Reset();
  ASSERT_EQ(commit_after_open('3'), CommitResult::kWritten);
  EXPECT_EQ(held(), (std::vector<std::string>{"abcdefg2", "abcdefgh", "abcdefg1", "abcdefgh"}));
}

TEST_F(CommitTest, StretchesOfNearbyBytesGoOutAsOneWrite) {
  ChangeSet every_fourth;
  for (int64_t p = 0; p < 8; p += 4) every_fourth.Write(p, '!');
  EXPECT_EQ(CommitChanges(save_, record_, state_, every_fourth).result, CommitResult::kWritten);
  EXPECT_EQ(ReadFileBytes(path_), "!bcd!fgh");
  EXPECT_EQ(io_.Count(Target::kSaveGame, Call::kWrite), 1);
}

TEST_F(CommitTest, BytesPagesApartAreEachCheckedWrittenAndJournalled) {
  WriteFileBytes(path_, std::string(3 * 4096, 'a'));
  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ChangeSet shown_otherwise;
  shown_otherwise.Write(2, 'Z', 'a');
  shown_otherwise.Write(8200, 'Y', 'b');
  EXPECT_EQ(CommitChanges(save_, record_, state_, shown_otherwise).result,
            CommitResult::kFileChanged)
      << "the byte in the last page no longer holds what the screen showed";
  EXPECT_TRUE(ReadFileBytes(path_) == std::string(3 * 4096, 'a'));

  ChangeSet change;
  change.Write(2, 'Z', 'a');
  change.Write(8200, 'Y', 'a');
  change.Write(8201, 'X');
  ASSERT_EQ(CommitChanges(save_, record_, state_, change).result, CommitResult::kWritten);
  std::string changed(3 * 4096, 'a');
  changed[2] = 'Z';
  changed[8200] = 'Y';
  changed[8201] = 'X';
  EXPECT_TRUE(ReadFileBytes(path_) == changed);
  JournalLog log;
  ASSERT_EQ(ReadJournalLog(io_, record_.journals.at(0).path, log), std::nullopt);
  ASSERT_FALSE(log.journals.empty());
  std::vector<std::string> entries;
  for (const JournalEntry& entry : log.journals.back().journal.entries) {
    entries.push_back(std::to_string(entry.offset) + ":" + char(entry.old_value) +
                      char(entry.new_value));
  }
  EXPECT_EQ(entries, (std::vector<std::string>{"2:aZ", "8200:aY", "8201:aX"}));
}

TEST_F(CommitTest, AnotherSgeditsJournalInTheRoomIsNeverWrittenOver) {
  // Another sgedit's commit of the same game appends its journal within the
  // length this open's last write left the journal file. This open's next
  // commit comes where times do not move, so that it does not see the
  // other's; or once this open, told that the file changed, opened it again.
  for (const bool frozen_times : {true, false}) {
    ASSERT_NO_FATAL_FAILURE(StartCase("abcdefgh", frozen_times));
    ASSERT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kWritten);
    SaveGame other(io_);
    WriteRecord other_record;
    ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
    ChangeSet others;
    others.Write(5, 'Y', 'f');
    ASSERT_EQ(CommitChanges(other, other_record, state_, others).result, CommitResult::kWritten);
    ChangeSet later;
    later.Write(7, 'X', 'h');
    if (!frozen_times) {
      ASSERT_EQ(CommitChanges(save_, record_, state_, later).result, CommitResult::kFileChanged);
      ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    }
    ASSERT_EQ(CommitChanges(save_, record_, state_, later).result, CommitResult::kWritten);

    JournalLog log;
    ASSERT_EQ(ReadJournalLog(io_, record_.journals.at(0).path, log), std::nullopt);
    std::vector<int64_t> changed;
    for (const DecodedJournal& journal : log.journals) {
      for (const JournalEntry& entry : journal.journal.entries) changed.push_back(entry.offset);
    }
    EXPECT_EQ(changed, (std::vector<int64_t>{2, 5, 7}))
        << "each commit's journal, in order; times frozen: " << frozen_times;
  }
}

TEST_F(CommitTest, AnotherSgeditsSpentJournalIsNeverWrittenOver) {
  // Another sgedit's commit is given up after its journal was written (its
  // write fails: the journal is spent in place); this open's next commit,
  // a long one, and the other's next each must still go after the journals
  // there, or one of them ends up inside the other.
  WriteFileBytes(path_, std::string(4096, '\0'));
  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ChangeSet first;
  first.Write(0, 'A');
  ASSERT_EQ(CommitChanges(save_, record_, state_, first).result, CommitResult::kWritten);
  SaveGame other(io_);
  WriteRecord other_record;
  ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
  ChangeSet given_up;
  given_up.Write(1, 'B');
  io_.Reset();
  io_.faults = {{Target::kSaveGame, Call::kWrite}};
  ASSERT_EQ(CommitChanges(other, other_record, state_, given_up).result, CommitResult::kRolledBack);
  io_.Reset();
  // Each commit finds the file changed by the other, and opens it again.
  const auto commit_after_reopen = [&](SaveGame& save, WriteRecord& record, const ChangeSet& c) {
    EXPECT_EQ(CommitChanges(save, record, state_, c).result, CommitResult::kFileChanged);
    ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
    EXPECT_EQ(CommitChanges(save, record, state_, c).result, CommitResult::kWritten);
  };
  ChangeSet long_one;  // its journal is mostly the zeros it replaces
  for (int64_t k = 0; k < 1000; ++k) long_one.Write(100 + 2 * k, 'C');
  commit_after_reopen(save_, record_, long_one);
  ChangeSet others;
  others.Write(3, 'D');
  commit_after_reopen(other, other_record, others);

  JournalLog log;
  ASSERT_EQ(ReadJournalLog(io_, record_.journals.at(0).path, log), std::nullopt);
  std::vector<std::string> journals;
  for (const DecodedJournal& journal : log.journals) {
    journals.push_back(journal.kind == JournalKind::kSpent
                           ? "spent"
                           : std::to_string(journal.journal.entries.front().offset));
  }
  EXPECT_EQ(journals, (std::vector<std::string>{"0", "spent", "100", "3"}));
}

TEST_F(CommitTest, AJournalFileMadeAgainAtTheSameLengthIsReadBeforeItIsWrittenTo) {
  // The journal file this open wrote was removed (its journals all spent)
  // and made again, under the same file number, by another sgedit's commit,
  // whose short journal the room grew to the same length. This open's next
  // commit must go after that journal, where the repair will find it, not
  // after the end its own last journal had.
  WriteFileBytes(path_, std::string(4096, '\0'));
  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ChangeSet long_one;
  for (int64_t k = 0; k < 1000; ++k) long_one.Write(2 * k, static_cast<uint8_t>(k % 200 + 1));
  ASSERT_EQ(CommitChanges(save_, record_, state_, long_one).result, CommitResult::kWritten);
  const std::string journal_file = record_.journals.at(0).path.Full();
  const auto length = std::filesystem::file_size(journal_file);
  const auto& s = save_.OpenedStatus();
  Journal others{path_, s.device, s.file_id, s.born_ns, s.length, 0, {{4095, '\0', '\0'}}};
  others.digest = testing::DigestOfFileAt(path_);
  others.digest_after = others.digest;
  const std::vector<uint8_t> bytes = EncodeJournal(others);
  std::string made_again(bytes.begin(), bytes.end());
  made_again.resize(length, '\0');
  std::fstream(journal_file, std::ios::in | std::ios::out | std::ios::binary) << made_again;
  ASSERT_EQ(std::filesystem::file_size(journal_file), length);

  ChangeSet next;
  next.Write(4094, 'N');
  ASSERT_EQ(CommitChanges(save_, record_, state_, next).result, CommitResult::kWritten);
  JournalLog log;
  ASSERT_EQ(ReadJournalLog(io_, record_.journals.at(0).path, log), std::nullopt);
  std::vector<int64_t> firsts;
  for (const DecodedJournal& journal : log.journals) {
    firsts.push_back(journal.journal.entries.front().offset);
  }
  EXPECT_EQ(firsts, (std::vector<int64_t>{4095, 4094}));
}

TEST_F(CommitTest, AJournalThatCannotBeWrittenSpendsNoJournalOfAChangeMade) {
  // The journal file cannot be read when this open's next commit looks for
  // the place of its journal, so the commit is given up before any byte of
  // the game is written. Every change made before stays in the history:
  // this open's own last one, and another sgedit's, journalled first in a
  // file made since this open's was settled by a third. Times never move,
  // so that this open's commit does not stop at the others' commits.
  struct Case {
    const char* name;
    bool others_in_a_file_made_since;
    std::vector<int64_t> history;
  } cases[] = {
      {"this open's last", false, {2}},
      {"another's in a file made since", true, {2, 5, 6}},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(StartCase("abcdefgh", true));
    ASSERT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kWritten);
    SaveGame settled(io_);
    WriteRecord settled_record;
    SaveGame other(io_);
    WriteRecord other_record;
    if (c.others_in_a_file_made_since) {
      ChangeSet settled_change;
      settled_change.Write(5, 'Y', 'f');
      ASSERT_EQ(settled.OpenSaveGame(path_), std::nullopt);
      ASSERT_EQ(CommitChanges(settled, settled_record, state_, settled_change).result,
                CommitResult::kWritten);
      settled.CloseSaveGame();
      SettleJournals(settled_record, io_, state_);
      ChangeSet others;
      others.Write(6, 'W', 'g');
      ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
      ASSERT_EQ(CommitChanges(other, other_record, state_, others).result, CommitResult::kWritten);
    }
    io_.faults = {{Target::kJournal, Call::kRead, 1, true, EIO}};
    ChangeSet later;
    later.Write(7, 'X', 'h');
    EXPECT_EQ(CommitChanges(save_, record_, state_, later).result, CommitResult::kNoJournal)
        << c.name;
    io_.faults.clear();
    save_.CloseSaveGame();
    SettleJournals(record_, io_, state_);
    other.CloseSaveGame();
    SettleJournals(other_record, io_, state_);

    std::vector<int64_t> changed;
    for (const Journal& change : ReadHistory(io_, state_, path_)) {
      for (const JournalEntry& entry : change.entries) changed.push_back(entry.offset);
    }
    EXPECT_EQ(changed, c.history) << c.name;
  }
}

TEST_F(CommitTest, NothingIsWrittenOnAFileChangedSinceItWasOpened) {
  const auto replace = [&](const std::string& bytes) {
    WriteFileBytes(dir_.Path("new"), bytes);
    testing::ReplaceFile(path_, dir_.Path("new"));
  };
  struct Case {
    const char* name;
    std::function<void()> other_program;
  } cases[] = {
      {"saved in place, same length", [&] { GameSavesInPlace(path_, "ABCDEFGH"); }},
      {"saved in place, longer", [&] { WriteFileBytes(path_, "abcdefghij"); }},
      {"emptied and grown back",
       [&] {
         std::filesystem::resize_file(path_, 0);
         std::filesystem::resize_file(path_, 8);
       }},
      {"replaced", [&] { replace("abcdefgh"); }},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    // Some file systems keep times in whole seconds or coarser.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.other_program();
    const bool exists = std::filesystem::exists(path_);
    const std::string left = exists ? ReadFileBytes(path_) : "";
    EXPECT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kFileChanged)
        << c.name;
    EXPECT_EQ(exists ? ReadFileBytes(path_) : "", left) << c.name;
  }
}

TEST_F(CommitTest, AGameSaveWhileTheCommitRunsIsNeverOverwritten) {
  struct Case {
    const char* moment;
    Target target;
    Call call;
    CommitResult result;
  } cases[] = {
      // Between the journal's flush and the first write of the saved game.
      {"after the journal", Target::kJournal, Call::kFlush, CommitResult::kFileChanged},
      // After the writes' flush: the game's bytes stay, this change's byte
      // that it overwrote is not put back, and the file must be opened again.
      {"after the writes", Target::kSaveGame, Call::kFlush, CommitResult::kChangedWhileWritten},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    io_.Reset();
    io_.after = [&](Target target, Call call, int n) {
      if (target == c.target && call == c.call && n == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        GameSavesInPlace(path_, "GAME");
      }
    };
    EXPECT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, c.result) << c.moment;
    io_.Reset();
    EXPECT_EQ(ReadFileBytes(path_), "GAMEefgh") << c.moment << ": the game's save, whole";
    EXPECT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kFileChanged)
        << c.moment << ": the game's save is not taken for the program's own";
    EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kNone) << c.moment;
  }
}

TEST_F(CommitTest, AGameSaveBeforeTheWritesIsSeenWhereverItLands) {
  // Three pages; this change is in the first. The game saves after the
  // journal's flush: in another page, where only the file's status shows it,
  // or, on a file system whose times never move, in the first run's page,
  // where the pages read again show it; or, with times that never move,
  // between the open's digest and the backup, which only the backup's own
  // digest shows.
  struct Case {
    const char* name;
    bool frozen_times;
    Target target;
    Call call;
    int64_t game_saves_at;
  } cases[] = {
      {"another page", false, Target::kJournal, Call::kFlush, 5000},
      {"the first run's page, times frozen", true, Target::kJournal, Call::kFlush, 3},
      {"before the backup, times frozen", true, Target::kBackup, Call::kMakeDirectory, 5000},
  };
  for (const Case& c : cases) {
    ASSERT_NO_FATAL_FAILURE(StartCase(std::string(3 * 4096, 'a'), c.frozen_times));
    record_.KnowDigest(save_, testing::DigestOfFileAt(path_));
    io_.after = [&](Target target, Call call, int n) {
      if (target == c.target && call == c.call && n == 1) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the clock moves on
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(c.game_saves_at) << '!';
      }
    };
    ChangeSet change;
    change.Write(2, 'Z', 'a');
    change.Write(8200, 'Z', 'a');
    EXPECT_EQ(CommitChanges(save_, record_, state_, change).result, CommitResult::kFileChanged)
        << c.name;
    io_.Reset();
    std::string saved(3 * 4096, 'a');
    saved[static_cast<size_t>(c.game_saves_at)] = '!';
    EXPECT_TRUE(ReadFileBytes(path_) == saved) << c.name << ": the game's save, untouched";
  }
}

TEST_F(CommitTest, AGameSaveOverTheWrittenBytesKeepsTheGamesBytesAndTheJournalAside) {
  // After the writes' flush the game saves in place: one byte of this
  // change and one beside it.
  io_.after = [&](Target target, Call call, int n) {
    if (target == Target::kSaveGame && call == Call::kFlush && n == 1) {
      std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(2) << 'G';
      file.seekp(6) << 'H';
    }
  };
  ChangeSet change;
  change.Write(1, 'X', 'b');
  change.Write(2, 'Y', 'c');
  change.Write(3, 'Z', 'd');
  const CommitOutcome outcome = CommitChanges(save_, record_, state_, change);
  io_.Reset();
  EXPECT_EQ(outcome.result, CommitResult::kChangedWhileWritten);
  EXPECT_EQ(outcome.put_back, 2);
  EXPECT_EQ(outcome.altered, 3);
  EXPECT_EQ(ReadFileBytes(path_), "abGdefHh") << "the game's bytes stay, this change's go back";
  const std::vector<std::string> journals = NamesIn(state_.JournalDir().Full());
  ASSERT_EQ(journals.size(), 1u);
  EXPECT_NE(journals[0].find(".kept-"), std::string::npos) << journals[0];
}

TEST_F(CommitTest, AFileTruncatedOrReplacedWhileItIsWrittenIsNeverASuccess) {
  struct Case {
    const char* name;
    std::function<void()> other_program;
    std::string left;  // this change's byte put back, the replacement untouched
  } cases[] = {
      {"truncated", [&] { std::filesystem::resize_file(path_, 4); }, "abcd"},
      {"replaced",
       [&] {
         WriteFileBytes(dir_.Path("new"), "NEWGAME!");
         testing::ReplaceFile(path_, dir_.Path("new"));
       },
       "NEWGAME!"},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    io_.Reset();
    io_.after = [&](Target target, Call call, int n) {
      if (target == Target::kSaveGame && call == Call::kWrite && n == 1) c.other_program();
    };
    const CommitOutcome outcome = CommitChanges(save_, record_, state_, ZForC());
    EXPECT_EQ(outcome.result, CommitResult::kChangedWhileWritten) << c.name;
    EXPECT_EQ(outcome.put_back, 1) << c.name << ": the Z still held its place";
    EXPECT_EQ(outcome.altered, 1) << c.name;
    EXPECT_FALSE(outcome.newest_backup.empty()) << c.name;
    io_.Reset();
    EXPECT_EQ(ReadFileBytes(path_), c.left) << c.name;
  }
}

TEST_F(CommitTest, OneSgeditAtATime) {
  // A second editor on the same file, whose commit comes while the first's
  // journal is flushed.
  SaveGame second(io_);
  WriteRecord second_record;
  ASSERT_EQ(second.OpenSaveGame(path_), std::nullopt);
  StateDirectory second_state(state_dir_.path(), std::chrono::milliseconds(50));
  std::optional<CommitResult> second_result;
  std::optional<RepairResult> open_result;
  io_.after = [&](Target target, Call call, int n) {
    if (target != Target::kJournal || call != Call::kFlush || n != 1) return;
    ChangeSet ale;
    ale.Write(6, '!', 'g');
    second_result = CommitChanges(second, second_record, second_state, ale).result;
    SaveGame third(io_);
    WriteRecord third_record;
    ASSERT_EQ(third.OpenSaveGame(path_), std::nullopt);
    open_result = RepairUnfinishedCommit(third, third_record, second_state).result;
  };
  EXPECT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kWritten);
  EXPECT_EQ(second_result, CommitResult::kBusy);
  EXPECT_EQ(open_result, RepairResult::kBusy) << "a live commit is no commit cut short";
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
}

TEST_F(CommitTest, AfterAFailedWriteTheMessageTellsWhatTheFileHolds) {
  struct Case {
    const char* name;
    std::vector<FailingIo::Fault> faults;
    CommitResult result;
  } cases[] = {
      // A full disk refuses the write and the write back alike, but the
      // bytes never changed.
      {"nothing landed", {{Target::kSaveGame, Call::kWrite, 1, true}}, CommitResult::kRolledBack},
      {"the flush failed",
       {{Target::kSaveGame, Call::kFlush, 1, false, EIO}},
       CommitResult::kRolledBack},
      {"the new bytes landed and stay",
       {{Target::kSaveGame, Call::kFlush, 1, false, EIO},
        {Target::kSaveGame, Call::kWrite, 1, true, ENOSPC, Call::kFlush}},
       CommitResult::kLeftForRepair},
  };
  for (const Case& c : cases) {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    io_.Reset();
    io_.faults = c.faults;
    EXPECT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, c.result) << c.name;
    EXPECT_EQ(ReadFileBytes(path_), c.result == CommitResult::kRolledBack ? "abcdefgh" : "abZdefgh")
        << c.name;
    // Closing the file leaves the journal of a commit that was not made;
    // its one byte landed whole, so the next open keeps the change.
    io_.Reset();
    SettleJournals(record_, io_, state_);
    if (c.result == CommitResult::kLeftForRepair) {
      EXPECT_TRUE(std::filesystem::exists(state_.JournalPath(save_.OpenedStatus()).Full()))
          << c.name;
      EXPECT_EQ(InspectJournal(save_, state_).state, JournalState::kMadeWhole) << c.name;
    }
  }
}

TEST_F(CommitTest, AChangeLeftForRepairIsRepairedAfterTheNextCommitToo) {
  // The write to the second page fails, and so does every write back: the
  // change is left half made for the next open's repair. Where the file's
  // times never move, the next commit still comes, of the same open or of
  // another sgedit's open since before; the half-made change must be all
  // or nothing once both are closed and the file is opened again.
  const std::string page(4096, '.');
  for (const bool by_another : {false, true}) {
    ASSERT_NO_FATAL_FAILURE(StartCase(page + page, true));
    SaveGame other(io_);
    WriteRecord other_record;
    ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
    ChangeSet half;
    half.Write(1, 'A', '.');
    half.Write(4097, 'B', '.');
    io_.faults = {{Target::kSaveGame, Call::kWrite, 2, true}};
    ASSERT_EQ(CommitChanges(save_, record_, state_, half).result, CommitResult::kLeftForRepair);
    io_.faults.clear();
    ChangeSet next;
    next.Write(2, 'C', '.');
    EXPECT_EQ(
        CommitChanges(by_another ? other : save_, by_another ? other_record : record_, state_, next)
            .result,
        CommitResult::kLeftForRepair)
        << "nothing goes after a change left for the repair, by another: " << by_another;
    for (auto [open, open_record] :
         {std::pair{&save_, &record_}, std::pair{&other, &other_record}}) {
      open->CloseSaveGame();
      SettleJournals(*open_record, io_, state_);
    }

    SaveGame reopened(io_);
    WriteRecord reopened_record;
    ASSERT_EQ(reopened.OpenSaveGame(path_), std::nullopt);
    RepairUnfinishedCommit(reopened, reopened_record, state_);
    const std::string bytes = ReadFileBytes(path_);
    const std::string halves{bytes[1], bytes[4097]};
    EXPECT_TRUE(halves == ".." || halves == "AB")
        << halves << ", next commit by another: " << by_another;
  }
}

TEST_F(CommitTest, NothingIsWrittenOverAByteThatNoLongerHoldsWhatTheScreenShowed) {
  EXPECT_EQ(save_.ReadSaveByte(2), 'c');
  WriteFileBytes(path_, "abXdefgh");
  // Even where the file's times do not tell (the status is taken as known),
  // the byte itself does.
  ASSERT_EQ(record_.RememberStatus(save_), std::nullopt);
  EXPECT_EQ(CommitChanges(save_, record_, state_, ZForC()).result, CommitResult::kFileChanged);
  EXPECT_EQ(ReadFileBytes(path_), "abXdefgh");
}

TEST_F(CommitTest, ABytePastEitherEndStopsTheCommitBeforeAnythingIsWritten) {
  // Besides the byte at 2; the message names the first offset outside.
  const struct {
    std::vector<int64_t> offsets;
    std::string reason;
  } cases[] = {
      {{8}, "Offset 8 lies outside the file"},
      {{5, 8, 20}, "Offset 8 lies outside the file"},
      {{-1, 20}, "Offset -1 lies outside the file"},
  };
  for (const auto& c : cases) {
    ChangeSet change = ZForC();
    for (const int64_t offset : c.offsets) change.Write(offset, '!');
    const CommitOutcome outcome = CommitChanges(save_, record_, state_, change);
    EXPECT_EQ(outcome.result, CommitResult::kOutsideFile) << c.reason;
    EXPECT_EQ(outcome.reason, c.reason);
    EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  }
}

TEST_F(CommitTest, WithoutAStateDirectoryNothingIsWritten) {
  StateDirectory nowhere(std::nullopt);
  const CommitOutcome outcome = CommitChanges(save_, record_, nowhere, ZForC());
  EXPECT_EQ(outcome.result, CommitResult::kNoJournal);
  EXPECT_EQ(outcome.directory, "");
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

TEST_F(CommitTest, AReadFailureSinceTheOpenStopsEveryCommit) {
  io_.faults = {{Target::kSaveGame, Call::kRead, 1, false, EIO}};
  EXPECT_EQ(save_.ReadSaveByte(0), 0);
  EXPECT_EQ(save_.ReadSaveByte(0), 'a') << "a block that failed to read is not cached";
  const CommitOutcome outcome = CommitChanges(save_, record_, state_, ZForC());
  EXPECT_EQ(outcome.result, CommitResult::kUnreadable);
  EXPECT_EQ(outcome.reason, "Input/output error");
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

}  // namespace
}  // namespace sgedit
