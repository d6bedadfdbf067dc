// SPDX-License-Identifier: MIT
// The backups of a saved game: a folder for each game directory, copies
// numbered in the order they were taken whatever the clock says, the newest
// kept, and copies left half written by nobody removed.
#include "store/backup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "store/restore.h"
#include "testing/store_fixture.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

class BackupTest : public ::testing::Test, protected testing::StoreFixture {
 protected:
  void SetUp() override {
    WriteFileBytes(path_, "abcdefgh");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  platform::Failure BackUp(SaveGame& save_game) {
    const BackupFolderUse use = UseBackupFolder(io_, state_, save_game.Path(), true);
    if (use.problem) return use.problem->what;
    BackupCopy made;
    return BackUpSaveGame(save_game, use.folder, BackupStamp(), made);
  }
};

TEST_F(BackupTest, EverySavedGameKeepsItsNewestBackupsWhateverTheClockSays) {
  testing::TempDir other_game;
  const std::string other_path = other_game.Path("GAME1.SAV");
  WriteFileBytes(other_path, "abcdXXXX");
  const platform::OwnPath folder = state_.BackupFolder(io_, path_);
  ASSERT_NE(folder, state_.BackupFolder(io_, other_path)) << "two games' GAME1.SAV share no folder";
  std::filesystem::create_directories(folder.Full());
  // Copies stamped in the future (the clock went back since), twelve of them
  // in one second, and more than are kept.
  for (int n = 1; n <= 25; ++n) {
    WriteFileBytes(
        folder.Full() + "/GAME1.SAV.20991231-235959." + std::to_string(n) + ".0000000000000000",
        "old");
  }
  SaveGame other(io_);
  ASSERT_EQ(other.OpenSaveGame(other_path), std::nullopt);
  ASSERT_EQ(BackUp(other), std::nullopt);
  ASSERT_EQ(BackUp(save_), std::nullopt);

  const auto copies = ListBackups(io_, folder, "GAME1.SAV");
  ASSERT_EQ(copies.size(), kKeptBackups);
  EXPECT_EQ(copies.front().sequence, 26u);
  EXPECT_EQ(ReadFileBytes(copies.front().path.Full()), "abcdefgh") << "the copy just made is kept";
  EXPECT_EQ(copies.back().sequence, 7u) << "the first taken went first";
  EXPECT_EQ(ListBackups(io_, state_.BackupFolder(io_, other_path), "GAME1.SAV").size(), 1u);
}

TEST_F(BackupTest, PartialCopiesThatNobodyWritesAreRemoved) {
  const platform::OwnPath folder = state_.BackupFolder(io_, path_);
  std::filesystem::create_directories(folder.Full());
  const std::string left = folder.Full() + "/GAME1.SAV.20261225-101010.1.partial";
  const platform::OwnPath written = folder.Below("GAME1.SAV.20261225-101011.2.partial");
  WriteFileBytes(left, "abc");
  WriteFileBytes(written.Full(), "abc");
  // Another sgedit still writing this one holds its lock.
  platform::File writing;
  ASSERT_EQ(platform::OpenOwnFile(written, platform::Access::kReadWrite, writing), std::nullopt);
  bool locked = false;
  ASSERT_EQ(platform::TryLock(writing, locked), std::nullopt);
  ASSERT_TRUE(locked);
  ASSERT_EQ(BackUp(save_), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(written.Full()));
}

TEST_F(BackupTest, ANumberMadeByHandNeitherWrapsTheNextOneNorGetsItPruned) {
  const platform::OwnPath folder = state_.BackupFolder(io_, path_);
  std::filesystem::create_directories(folder.Full());
  const std::string absurd =
      folder.Full() + "/GAME1.SAV.20261225-101010.18446744073709551615.0000000000000000";
  WriteFileBytes(absurd, "old");
  ASSERT_EQ(BackUp(save_), std::nullopt);
  const auto copies = ListBackups(io_, folder, "GAME1.SAV");
  ASSERT_EQ(copies.size(), 1u) << "the hand-made name is no copy";
  EXPECT_EQ(copies.front().sequence, 1u);
  EXPECT_EQ(ReadFileBytes(copies.front().path.Full()), "abcdefgh");
  EXPECT_TRUE(std::filesystem::exists(absurd)) << "and nothing removes it";
}

TEST_F(BackupTest, ACopyCutShortInTheSameSecondDoesNotBlockTheNext) {
  const platform::OwnPath folder = state_.BackupFolder(io_, path_);
  std::filesystem::create_directories(folder.Full());
  // What a backup killed while it copied leaves, by the name the next one
  // in that second takes.
  WriteFileBytes(folder.Full() + "/GAME1.SAV.20261225-101010.1.partial", "abc");
  BackupCopy made;
  ASSERT_EQ(BackUpSaveGame(save_, folder, "20261225-101010", made), std::nullopt);
  EXPECT_EQ(ReadFileBytes(made.path.Full()), "abcdefgh");
  EXPECT_EQ(ListBackups(io_, folder, "GAME1.SAV").size(), 1u);
}

TEST_F(BackupTest, ACopyThatIsNotWholeOnceRenamedIsNoBackup) {
  // The file system loses the copy's end between its rename and the check
  // (a disk that lies about its flush, another program truncating it).
  const platform::OwnPath folder = state_.BackupFolder(io_, path_);
  io_.after = [&](testing::FailingIo::Target target, testing::FailingIo::Call call, int) {
    if (target != testing::FailingIo::Target::kBackup ||
        call != testing::FailingIo::Call::kRename) {
      return;
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder.Full())) {
      if (entry.path().extension() != ".partial" && entry.path().filename() != ".directory") {
        std::filesystem::resize_file(entry.path(), 3);
      }
    }
  };
  EXPECT_EQ(BackUp(save_), "The copy is not in the backups after it was written");
}

TEST_F(BackupTest, AFolderThatBelongsToAnotherDirectoryIsNeverUsed) {
  // Another directory's backups under this one's folder name: a hash
  // collision, or a folder moved by hand.
  const platform::OwnPath folder = state_.BackupFolder(io_, path_);
  std::filesystem::create_directories(folder.Full());
  WriteFileBytes(folder.Full() + "/.directory", "/games/another");
  WriteFileBytes(folder.Full() + "/GAME1.SAV.20261225-101010.1.0000000000000000", "theirs!!");
  const BackupFolderUse use = UseBackupFolder(io_, state_, path_, false);
  ASSERT_TRUE(use.problem);
  EXPECT_EQ(use.problem->what, "It holds the backups of another directory, /games/another");
  EXPECT_TRUE(BackUp(save_).has_value()) << "nothing is added to it";
  const RestoreOutcome restore = RestoreBackup(io_, state_, path_, "");
  EXPECT_EQ(restore.result, RestoreResult::kFailed);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh") << "and nothing restored from it";
}

TEST_F(BackupTest, AFolderOfTheShorterNameIsTakenOverAndRecordsItsDirectory) {
  const std::string earlier = state_.ShortHashBackupFolder(io_, path_).Full();
  std::filesystem::create_directories(earlier);
  WriteFileBytes(earlier + "/GAME1.SAV.20261225-101010.1.0000000000000000", "abcdefgh");
  const BackupFolderUse use = UseBackupFolder(io_, state_, path_, true);
  ASSERT_FALSE(use.problem);
  EXPECT_EQ(use.folder, state_.BackupFolder(io_, path_));
  EXPECT_FALSE(std::filesystem::exists(earlier));
  EXPECT_EQ(ListBackups(io_, use.folder, "GAME1.SAV").size(), 1u);
  EXPECT_EQ(ReadFileBytes(use.folder.Full() + "/.directory"), DirectoryOf(io_.AbsolutePath(path_)));
}

}  // namespace
}  // namespace sgedit
