// SPDX-License-Identifier: MIT
// A restore writes the saved game anew; who may read and write it stays as
// it was (a file of the user's alone would shut out another player).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "store/commit.h"
#include "store/restore.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

mode_t AccessOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(RestoreAccessTest, TheRestoredSavedGameKeepsItsAccessRights) {
  testing::TempDir dir;
  testing::ScratchState state;
  const std::string path = dir.Path("GAME1.SAV");
  testing::WriteFileBytes(path, "abcdefgh");
  SaveGame save_game;
  WriteRecord save_game_record;
  ASSERT_EQ(save_game.OpenSaveGame(path), std::nullopt);
  ChangeSet change;
  change.Write(0, '!');
  ASSERT_EQ(CommitChanges(save_game, save_game_record, state.store, change).result,
            CommitResult::kWritten);
  save_game.CloseSaveGame();
  std::string before_the_change;  // the copy the commit took, by name
  for (const mode_t access : {mode_t{0640}, mode_t{0664}}) {
    ASSERT_EQ(chmod(path.c_str(), access), 0);
    const RestoreOutcome outcome =
        RestoreBackup(SystemFileIo(), state.store, path, before_the_change);
    ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
    before_the_change = outcome.restored.name;
    EXPECT_EQ(testing::ReadFileBytes(path), "abcdefgh");
    EXPECT_EQ(AccessOf(path), access);
  }
}

}  // namespace
}  // namespace sgedit
