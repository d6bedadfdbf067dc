// SPDX-License-Identifier: MIT
// The restore against whatever else changes the saved game at its worst
// moments: another restore, an editor's commit, the game's own save. The
// FailingIo's hook acts at the chosen call, as the other program would.
#include "store/restore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "store/commit.h"
#include "store/lock_door.h"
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

class RestoreTest : public ::testing::Test, protected testing::StoreFixture {
 protected:
  // One backup, of "abcdefgh"; the file then holds "abZdefgh".
  void SetUp() override {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(Commit(2, 'Z'), CommitResult::kWritten);
  }

  // An editor opens the file as it is now and commits one byte.
  CommitResult Commit(int64_t offset, char value) {
    SaveGame save_game;
    WriteRecord record;
    EXPECT_EQ(save_game.OpenSaveGame(path_), std::nullopt);
    ChangeSet change;
    change.Write(offset, static_cast<uint8_t>(value));
    return CommitChanges(save_game, record, state_, change).result;
  }

  std::vector<BackupCopy> Copies() {
    return ListBackups(SystemFileIo(), state_.BackupFolder(SystemFileIo(), path_), "GAME1.SAV");
  }
};

TEST_F(RestoreTest, AFileReplacedWhileTheLockWasAwaitedIsTheOneBackedUpAndRestored) {
  // Right when the restore has locked the file it found, another restore
  // puts a new file in its place, and an editor commits to that one (whose
  // lock nobody holds).
  // While the restore backs that file up, it holds that file's lock.
  bool replaced = false;
  std::optional<CommitResult> during_backup;
  io_.after = [&](Target target, Call call, int) {
    if (target == Target::kLock && call == Call::kLock && !replaced) {
      replaced = true;
      WriteFileBytes(dir_.Path("copy"), "ABCDEFGH");
      testing::ReplaceFile(path_, dir_.Path("copy"));
      EXPECT_EQ(Commit(0, '!'), CommitResult::kWritten);
    }
    if (target == Target::kBackup && call == Call::kWrite && !during_backup) {
      during_backup = Commit(1, '?');
    }
  };
  // However long the replacing took, the new file is locked in its turn: the
  // restore itself waits for no lock here.
  const StateDirectory no_wait(state_dir_.path(), std::chrono::milliseconds(0));
  const RestoreOutcome outcome = RestoreBackup(io_, no_wait, path_, "");
  ASSERT_TRUE(replaced);
  EXPECT_EQ(during_backup, CommitResult::kBusy);
  ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  ASSERT_TRUE(outcome.before);
  EXPECT_EQ(ReadFileBytes(outcome.before->path.Full()), "!BCDEFGH")
      << "the editor's confirmed change is in the backup of the file as it was";
}

TEST_F(RestoreTest, AGameSaveDuringTheCopyStopsTheRestore) {
  // The first write to the hidden file: the game saves in place meanwhile.
  io_.after = [&](Target target, Call call, int n) {
    if (target == Target::kSaveGame && call == Call::kWrite && n == 1) {
      std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary) << "SAVED";
    }
  };
  const RestoreOutcome outcome = RestoreBackup(io_, state_, path_, "");
  EXPECT_EQ(outcome.result, RestoreResult::kChangedMeanwhile);
  EXPECT_EQ(ReadFileBytes(path_), "SAVEDfgh");
  EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 0);
}

TEST_F(RestoreTest, TwoRestoresOfAMissingFileTakeTurns) {
  std::filesystem::remove(path_);
  // A second restore comes while the first writes its copy.
  std::optional<RestoreOutcome> second;
  io_.after = [&](Target target, Call call, int n) {
    if (target == Target::kSaveGame && call == Call::kWrite && n == 1) {
      second = RestoreBackup(SystemFileIo(), state_, path_, Copies().back().name);
    }
  };
  const RestoreOutcome first = RestoreBackup(io_, state_, path_, "");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->result, RestoreResult::kBusy);
  EXPECT_EQ(first.result, RestoreResult::kRestored) << first.reason;
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 0);
  EXPECT_FALSE(first.before) << "there was no file to back up";
}

TEST_F(RestoreTest, WhatAKilledRestoreLeftGoesAtTheNextOpenOrCommit) {
  const std::string leftover = StateDirectory::RestoreTempPath(path_, "0123456789abcdef");
  const auto repair_at_open = [&] {
    SaveGame save_game;
    WriteRecord record;
    EXPECT_EQ(save_game.OpenSaveGame(path_), std::nullopt);
    return RepairUnfinishedCommit(save_game, record, state_).result;
  };

  WriteFileBytes(leftover, "half a saved game");
  {
    // While another sgedit holds the lock, its restore may still be writing.
    SaveGame other;
    ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
    const DoorResult held = EnterByIdentity(SystemFileIo(), state_, other.OpenedStatus());
    ASSERT_TRUE(held.lock);
    repair_at_open();
    EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 1) << "not taken from it";
  }
  repair_at_open();
  EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 0) << "gone at the open";

  WriteFileBytes(leftover, "half a saved game");
  EXPECT_EQ(Commit(3, 'Y'), CommitResult::kWritten);
  EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 0) << "gone at the commit";
  EXPECT_EQ(ReadFileBytes(path_), "abZYefgh");
}

}  // namespace
}  // namespace sgedit
