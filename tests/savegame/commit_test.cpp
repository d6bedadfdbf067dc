// The commit as a transaction on real files: it writes only on the file the
// screen was built from, backs it up first, journals every byte, and a
// journal left behind is undone on the next open only when it fits the file.
#include "savegame/commit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "savegame/backup.h"
#include "savegame/journal.h"
#include "testing/failing_disk.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::ReadFileBytes;
using testing::TempDir;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class CommitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  // Z over the c at offset 2 that the screen showed.
  static ChangeSet ZForC() {
    ChangeSet change;
    change.Write(2, 'Z', 'c');
    return change;
  }

  TempDir dir_;
  TempDir state_dir_;
  StateStore state_{state_dir_.path()};
  std::string path_ = dir_.Path("GAME1.SAV");
  FailingIo io_;
  SaveGame save_{io_};
};

TEST_F(CommitTest, WritesTheBytesAfterABackupAndLeavesNoJournal) {
  ChangeSet change = ZForC();
  change.WriteWord(4, -2, 0x6665);
  EXPECT_EQ(CommitChanges(save_, state_, change).result, CommitResult::kWritten);
  EXPECT_EQ(ReadFileBytes(path_), "abZd\xFE\xFFgh");
  EXPECT_FALSE(HasUnfinishedCommit(save_, state_));
  RemoveSpentJournals(state_, io_);
  EXPECT_TRUE(Names(state_.JournalDir()).empty()) << "the spent journal is removed at the close";
  const auto backups = Names(state_.BackupDir());
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].rfind("GAME1.SAV.", 0), 0u) << backups[0];
  EXPECT_EQ(ReadFileBytes(state_.BackupDir() + "/" + backups[0]), "abcdefgh");

  // The program's own commit is no change by another: the next one goes on,
  // and the file is backed up once a run.
  ChangeSet next;
  next.Write(0, 'A', 'a');
  EXPECT_EQ(CommitChanges(save_, state_, next).result, CommitResult::kWritten);
  EXPECT_EQ(ReadFileBytes(path_), "AbZd\xFE\xFFgh");
  EXPECT_EQ(Names(state_.BackupDir()).size(), 1u);
}

TEST_F(CommitTest, StretchesOfNearbyBytesGoOutAsOneWrite) {
  ChangeSet every_fourth;
  for (int64_t p = 0; p < 8; p += 4) every_fourth.Write(p, '!');
  EXPECT_EQ(CommitChanges(save_, state_, every_fourth).result, CommitResult::kWritten);
  EXPECT_EQ(ReadFileBytes(path_), "!bcd!fgh");
  EXPECT_EQ(io_.Count(FailingIo::Target::kSaveGame, FailingIo::Call::kWrite), 1);
}

TEST_F(CommitTest, OnlyTheNewestBackupsOfAFileAreKept) {
  std::filesystem::create_directories(state_.BackupDir());
  for (int day = 10; day < 35; ++day) {
    WriteFile(state_.BackupDir() + "/GAME1.SAV.202612" + std::to_string(day) + "-120000", "old");
  }
  WriteFile(state_.BackupDir() + "/GAME2.SAV.20261201-120000", "other file");
  ASSERT_EQ(CommitChanges(save_, state_, ZForC()).result, CommitResult::kWritten);
  const auto backups = Names(state_.BackupDir());
  EXPECT_EQ(std::count_if(backups.begin(), backups.end(),
                          [](const std::string& n) { return n.rfind("GAME1.SAV.", 0) == 0; }),
            static_cast<long>(kKeptBackups));
  EXPECT_EQ(backups.front(), "GAME1.SAV.20261216-120000") << "the oldest ones went";
  EXPECT_EQ(std::count(backups.begin(), backups.end(), "GAME2.SAV.20261201-120000"), 1);
}

TEST_F(CommitTest, NothingIsWrittenOnAFileChangedSinceItWasOpened) {
  const auto replace = [&](const std::string& bytes) {
    WriteFile(dir_.Path("new"), bytes);
    testing::ReplaceFile(path_, dir_.Path("new"));
  };
  struct Case {
    const char* name;
    std::function<void()> other_program;
  } cases[] = {
      // The game saves in place, as a DOS game does: same file, same length.
      {"saved in place, same length", [&] { WriteFile(path_, "ABCDEFGH"); }},
      {"saved in place, longer", [&] { WriteFile(path_, "abcdefghij"); }},
      {"emptied and grown back",
       [&] {
         std::filesystem::resize_file(path_, 0);
         std::filesystem::resize_file(path_, 8);
       }},
      {"replaced", [&] { replace("abcdefgh"); }},
  };
  for (const Case& c : cases) {
    WriteFile(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    // Some file systems keep times in whole seconds or coarser.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    c.other_program();
    const bool exists = std::filesystem::exists(path_);
    const std::string left = exists ? ReadFileBytes(path_) : "";
    EXPECT_EQ(CommitChanges(save_, state_, ZForC()).result, CommitResult::kFileChanged) << c.name;
    EXPECT_EQ(exists ? ReadFileBytes(path_) : "", left) << c.name;
  }
}

TEST_F(CommitTest, NothingIsWrittenOverAByteThatNoLongerHoldsWhatTheScreenShowed) {
  EXPECT_EQ(save_.ReadSaveByte(2), 'c');
  WriteFile(path_, "abXdefgh");
  // Even where the file's times do not tell (the status is taken as known),
  // the byte itself does.
  ASSERT_EQ(save_.RememberStatus(), std::nullopt);
  EXPECT_EQ(CommitChanges(save_, state_, ZForC()).result, CommitResult::kFileChanged);
  EXPECT_EQ(ReadFileBytes(path_), "abXdefgh");
}

TEST_F(CommitTest, ABytePastTheEndStopsTheCommitBeforeAnythingIsWritten) {
  ChangeSet change = ZForC();
  change.Write(8, '!');
  const CommitOutcome outcome = CommitChanges(save_, state_, change);
  EXPECT_EQ(outcome.result, CommitResult::kOutsideFile);
  EXPECT_EQ(outcome.reason, "Offset 8 lies outside the file");
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

TEST_F(CommitTest, WithoutAStateDirectoryNothingIsWritten) {
  StateStore nowhere(std::nullopt);
  const CommitOutcome outcome = CommitChanges(save_, nowhere, ZForC());
  EXPECT_EQ(outcome.result, CommitResult::kNoJournal);
  EXPECT_EQ(outcome.directory, "");
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

TEST_F(CommitTest, AReadFailureSinceTheOpenStopsEveryCommit) {
  io_.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kRead, 1, false, EIO}};
  EXPECT_EQ(save_.ReadSaveByte(0), 0);
  EXPECT_EQ(save_.ReadSaveByte(0), 'a') << "a block that failed to read is not cached";
  const CommitOutcome outcome = CommitChanges(save_, state_, ZForC());
  EXPECT_EQ(outcome.result, CommitResult::kUnreadable);
  EXPECT_EQ(outcome.reason, "Input/output error");
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

class RepairTest : public CommitTest {
 protected:
  // A journal as a commit of Z over c at offset 2 leaves it when cut short.
  void LeaveJournal(const Journal& journal) {
    std::filesystem::create_directories(state_.JournalDir());
    const std::vector<uint8_t> bytes = EncodeJournal(journal);
    std::ofstream(JournalPath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  std::string JournalPath() const {
    return state_.JournalDir() + "/" + JournalFileName(save_.KnownStatus());
  }
  Journal ZForCJournal() const {
    const auto& s = save_.KnownStatus();
    return {path_, s.device, s.file_id, s.length, {{2, 'c', 'Z'}, {5, 'f', 'Y'}}};
  }
};

TEST_F(RepairTest, AnUnfinishedChangeIsUndoneWhenEveryByteHoldsItsOldOrNewValue) {
  WriteFile(path_, "abZdefgh");  // the first byte landed, the second not
  ASSERT_EQ(save_.RememberStatus(), std::nullopt);
  LeaveJournal(ZForCJournal());
  EXPECT_TRUE(HasUnfinishedCommit(save_, state_));
  EXPECT_EQ(RepairUnfinishedCommit(save_, state_).result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_FALSE(HasUnfinishedCommit(save_, state_));
  EXPECT_EQ(save_.ReadSaveByte(2), 'c');
  EXPECT_EQ(CommitChanges(save_, state_, ZForC()).result, CommitResult::kWritten)
      << "the repair is the program's own write";
}

TEST_F(RepairTest, AJournalThatDoesNotFitTheFileIsLeftAlone) {
  struct Case {
    const char* name;
    std::function<void(Journal&)> change;
    std::string file;
  } cases[] = {
      {"a byte holds neither value", [](Journal&) {}, "abQdefgh"},
      {"another length", [](Journal& j) { j.length += 1; }, "abZdefgh"},
      {"another file", [](Journal& j) { j.file_id += 1; }, "abZdefgh"},
  };
  for (const Case& c : cases) {
    WriteFile(path_, c.file);
    ASSERT_EQ(save_.RememberStatus(), std::nullopt);
    Journal journal = ZForCJournal();
    c.change(journal);
    LeaveJournal(journal);
    EXPECT_EQ(RepairUnfinishedCommit(save_, state_).result, RepairResult::kLeftAlone) << c.name;
    EXPECT_EQ(ReadFileBytes(path_), c.file) << c.name;
    EXPECT_TRUE(HasUnfinishedCommit(save_, state_)) << c.name;
  }
}

TEST_F(RepairTest, ASpentOrTornJournalStandsForNothingAndIsRemovedOnOpen) {
  WriteFile(path_, "abZdefgh");
  ASSERT_EQ(save_.RememberStatus(), std::nullopt);
  for (const bool spent : {true, false}) {
    LeaveJournal(ZForCJournal());
    std::fstream journal(JournalPath(), std::ios::in | std::ios::out | std::ios::binary);
    if (spent) {
      journal.write(std::string(kSpentMarkSize, '\0').data(), kSpentMarkSize);
    } else {
      std::filesystem::resize_file(JournalPath(), std::filesystem::file_size(JournalPath()) - 1);
    }
    journal.close();
    EXPECT_FALSE(HasUnfinishedCommit(save_, state_)) << spent;
    EXPECT_EQ(RepairUnfinishedCommit(save_, state_).result, RepairResult::kNothingToRepair);
    EXPECT_FALSE(std::filesystem::exists(JournalPath())) << spent;
    EXPECT_EQ(ReadFileBytes(path_), "abZdefgh") << spent;
  }
}

TEST_F(RepairTest, AJournalThatCannotBeReadIsKeptAndTheRepairFails) {
  WriteFile(path_, "abZdefgh");
  ASSERT_EQ(save_.RememberStatus(), std::nullopt);
  LeaveJournal(ZForCJournal());
  io_.faults = {{FailingIo::Target::kJournal, FailingIo::Call::kRead, 1, true, EIO}};
  EXPECT_TRUE(HasUnfinishedCommit(save_, state_));
  const RepairOutcome repair = RepairUnfinishedCommit(save_, state_);
  EXPECT_EQ(repair.result, RepairResult::kFailed);
  EXPECT_EQ(repair.reason, "Input/output error");
  EXPECT_TRUE(std::filesystem::exists(JournalPath())) << "a journal not read is never removed";
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh");
}

TEST_F(RepairTest, AShorterJournalOverALongerSpentOneIsReadToItsOwnEnd) {
  Journal longer = ZForCJournal();
  for (int64_t p = 6; p < 8; ++p) longer.entries.push_back({p, 'g', '!'});
  LeaveJournal(longer);
  std::vector<uint8_t> shorter = EncodeJournal(ZForCJournal());
  std::fstream(JournalPath(), std::ios::in | std::ios::out | std::ios::binary)
      .write(reinterpret_cast<const char*>(shorter.data()),
             static_cast<std::streamsize>(shorter.size()));
  WriteFile(path_, "abZdefgh");
  ASSERT_EQ(save_.RememberStatus(), std::nullopt);
  EXPECT_EQ(RepairUnfinishedCommit(save_, state_).result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

TEST(JournalTest, ReadsBackWhatWasWrittenAndRefusesAnyDamage) {
  const Journal journal{
      "/games/SAVEGAME/GAME1.SAV", 2049, 77, 262144, {{131108, 0, 255}, {7, 1, 2}}};
  const std::vector<uint8_t> bytes = EncodeJournal(journal);
  const auto back = DecodeJournal(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->path, journal.path);
  EXPECT_EQ(back->device, 2049u);
  EXPECT_EQ(back->file_id, 77u);
  EXPECT_EQ(back->length, 262144);
  ASSERT_EQ(back->entries.size(), 2u);
  EXPECT_EQ(back->entries[0].offset, 131108);
  EXPECT_EQ(back->entries[0].new_value, 255);
  EXPECT_EQ(back->entries[1].old_value, 1);

  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    EXPECT_FALSE(DecodeJournal(std::span(bytes).first(cut))) << "cut at " << cut;
  }
  std::vector<uint8_t> flipped = bytes;
  flipped[20] ^= 1;
  EXPECT_FALSE(DecodeJournal(flipped));
}

}  // namespace
}  // namespace sgedit
