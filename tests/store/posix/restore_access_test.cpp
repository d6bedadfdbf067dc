// SPDX-License-Identifier: MIT
// A restore writes the saved game anew; what the user had stays as it was:
// who owns it and who may read and write it (a file of root's, or of the
// user's alone, would shut out a player), a symbolic link and the file it
// leads to, and every name of a file with more than one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "store/commit.h"
#include "store/restore.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

struct stat StatusAt(const std::string& path) {
  struct stat info = {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info;
}

class RestoreAccessTest : public ::testing::Test {
 protected:
  // A backup of "abcdefgh"; the file at path_ then holds "!bcdefgh".
  void SetUp() override {
    testing::WriteFileBytes(path_, "abcdefgh");
    SaveGame save_game;
    WriteRecord record;
    ASSERT_EQ(save_game.OpenSaveGame(path_), std::nullopt);
    ChangeSet change;
    change.Write(0, '!');
    ASSERT_EQ(CommitChanges(save_game, record, state_.store, change).result,
              CommitResult::kWritten);
  }

  RestoreOutcome Restore(const std::string& backup = "") {
    return RestoreBackup(SystemFileIo(), state_.store, path_, backup);
  }

  testing::TempDir dir_;
  testing::ScratchState state_;
  std::string path_ = dir_.Path("GAME1.SAV");
};

TEST_F(RestoreAccessTest, TheRestoredSavedGameKeepsItsAccessRights) {
  std::string before_the_change;  // the copy the commit took, by name
  for (const mode_t access : {mode_t{0640}, mode_t{0664}}) {
    ASSERT_EQ(chmod(path_.c_str(), access), 0);
    const RestoreOutcome outcome = Restore(before_the_change);
    ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
    before_the_change = outcome.restored.name;
    EXPECT_EQ(testing::ReadFileBytes(path_), "abcdefgh");
    EXPECT_EQ(StatusAt(path_).st_mode & 07777, access);
  }
}

TEST_F(RestoreAccessTest, RunByRootTheRestoredSavedGameStaysTheUsers) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const uid_t user = 65534;
  const gid_t group = 65534;
  ASSERT_EQ(chown(path_.c_str(), user, group), 0);
  ASSERT_EQ(chmod(path_.c_str(), 0640), 0);
  const RestoreOutcome outcome = Restore();
  ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
  const struct stat restored = StatusAt(path_);
  EXPECT_EQ(restored.st_uid, user);
  EXPECT_EQ(restored.st_gid, group);
  EXPECT_EQ(restored.st_mode & 07777, 0640u);
}

TEST_F(RestoreAccessTest, ASavedGameThatDidNotExistGetsTheUsersDefaultAccess) {
  std::filesystem::remove(path_);
  const mode_t old_mask = umask(022);
  const RestoreOutcome outcome = Restore();
  umask(old_mask);
  ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
  EXPECT_EQ(testing::ReadFileBytes(path_), "abcdefgh");
  EXPECT_EQ(StatusAt(path_).st_mode & 07777, 0644u);
}

TEST_F(RestoreAccessTest, ASymbolicLinkStaysOneAndItsTargetIsRestored) {
  // The game's directory holds a link to the file kept elsewhere.
  testing::TempDir elsewhere;
  const std::string target = elsewhere.Path("real.sav");
  std::filesystem::rename(path_, target);
  std::filesystem::create_symlink(target, path_);
  const RestoreOutcome outcome = Restore();
  ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
  EXPECT_TRUE(S_ISLNK(StatusAt(path_).st_mode));
  EXPECT_EQ(std::filesystem::read_symlink(path_), target);
  EXPECT_EQ(testing::ReadFileBytes(target), "abcdefgh");
  EXPECT_EQ(outcome.link_target, target);
}

TEST_F(RestoreAccessTest, AFileWithASecondNameIsLeftAsItIsAndTheRestoreSaysWhy) {
  const std::string second = dir_.Path("SECOND.SAV");
  std::filesystem::create_hard_link(path_, second);
  const RestoreOutcome outcome = Restore();
  EXPECT_EQ(outcome.result, RestoreResult::kOtherNames);
  EXPECT_EQ(outcome.names, 2u);
  EXPECT_EQ(testing::ReadFileBytes(path_), "!bcdefgh");
  EXPECT_TRUE(std::filesystem::equivalent(path_, second)) << "the two names still share the file";
}

}  // namespace
}  // namespace sgedit
