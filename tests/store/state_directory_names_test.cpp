// SPDX-License-Identifier: MIT
// The names the state directory gives its files. A lock or a journal is
// found by its name alone, so the name of a saved game's identity must stay
// what earlier versions wrote; a restore's hidden file must be told from
// every other file of the game's directory.
#include "store/state_directory.h"

#include <gtest/gtest.h>

namespace sgedit {
namespace {

platform::FileStatus Identity(uint64_t device, uint64_t file_id) {
  platform::FileStatus status;
  status.device = device;
  status.file_id = file_id;
  return status;
}

TEST(StateDirectoryNamesTest, LocksAndJournalsAreNamedByTheSavedGamesIdentity) {
  const StateDirectory state(std::string("/state"));
  const std::string sep(1, platform::kPathSeparator);
  EXPECT_EQ(state.LockPath(Identity(0x803, 0x1f2e)).Full(),
            "/state" + sep + "locks" + sep + "803-1f2e.lock");
  EXPECT_EQ(state.JournalPath(Identity(0x803, 0x1f2e)).Full(),
            "/state" + sep + "journal" + sep + "803-1f2e.journal");
  // A missing file's lock is its directory's identity and its name's hash:
  // two names in one directory never share one, nor does the file's own.
  const std::string absent = state.AbsentLockPath(Identity(0x803, 0x10), "GAME1.SAV").Full();
  EXPECT_EQ(absent.rfind("/state" + sep + "locks" + sep + "803-10-", 0), 0u) << absent;
  EXPECT_NE(absent, state.AbsentLockPath(Identity(0x803, 0x10), "GAME2.SAV").Full());
  EXPECT_NE(absent, state.LockPath(Identity(0x803, 0x10)).Full());
  const platform::OwnPath journal{"/state", {"journal", "j"}};
  EXPECT_EQ(StateDirectory::KeptJournalPath(journal, "20261231-120000", 1),
            (platform::OwnPath{"/state", {"journal", "j.kept-20261231-120000"}}));
  EXPECT_EQ(StateDirectory::KeptJournalPath(journal, "20261231-120000", 3),
            (platform::OwnPath{"/state", {"journal", "j.kept-20261231-120000-3"}}));
}

TEST(StateDirectoryNamesTest, ARestoresHiddenFileIsToldFromTheGamesFiles) {
  const std::string temp = StateDirectory::RestoreTempPath("/games/SAVEGAME/GAME1.SAV", "ab12");
  EXPECT_EQ(temp, "/games/SAVEGAME/.GAME1.SAV.sgedit-restore-ab12");
  EXPECT_TRUE(StateDirectory::IsRestoreTempOf(".GAME1.SAV.sgedit-restore-ab12", "GAME1.SAV"));
  for (const char* other : {"GAME1.SAV", ".GAME1.SAV", ".GAME1.SAV.sgedit-restore-",
                            ".GAME2.SAV.sgedit-restore-ab12", "GAME1.SAV.sgedit-restore-ab12"}) {
    EXPECT_FALSE(StateDirectory::IsRestoreTempOf(other, "GAME1.SAV")) << other;
  }
}

}  // namespace
}  // namespace sgedit
