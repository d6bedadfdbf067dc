// SPDX-License-Identifier: MIT
// sgedit --restore of a saved game that another program holds open: Windows
// replaces no file that is open, so nothing is restored, and the message
// says the file is open in another program and where the file as it was was
// backed up meanwhile.
#include <windows.h>

#include <gtest/gtest.h>

#include <sstream>

#include "platform/windows/wide_text.h"
#include "shell/backup_commands.h"
#include "store/backup.h"
#include "store/commit.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

TEST(RestoreOpenFileTest, ARestoreOfAFileThatIsOpenSaysSo) {
  const std::string open_elsewhere =
      "The file is open in another program: the game or another sgedit";
  struct Case {
    const char* name;
    DWORD share;
    // Whether the restore can read the file, and so back it up, first.
    bool backed_up;
  } cases[] = {
      {"another sgedit", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true},
      {"a game that lets others read and write", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"a game that shares nothing", 0, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TempDir state_dir;
    const StateDirectory state(state_dir.path(), std::chrono::milliseconds(50));
    const std::string path = dir.Path("GAME1.SAV");
    // One commit: a backup of "abcdefgh", and the file holds "abZdefgh".
    WriteFileBytes(path, "abcdefgh");
    {
      SaveGame save_game;
      WriteRecord record;
      ASSERT_EQ(save_game.OpenSaveGame(path), std::nullopt);
      ChangeSet change;
      change.Write(2, 'Z');
      ASSERT_EQ(CommitChanges(save_game, record, state, change).result, CommitResult::kWritten);
    }
    const HANDLE held =
        CreateFileW(platform::windows::ToWide(path)->c_str(), GENERIC_READ | GENERIC_WRITE, c.share,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.name;
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RestoreCommand(SystemFileIo(), state, path, "", out, err), 1) << c.name;
    CloseHandle(held);
    const std::vector<BackupCopy> copies =
        ListBackups(SystemFileIo(), state.BackupFolder(SystemFileIo(), path), "GAME1.SAV");
    ASSERT_EQ(copies.size(), c.backed_up ? 2u : 1u) << c.name;
    const std::string backed_up =
        c.backed_up
            ? "sgedit: " + path +
                  " as it was is backed up all the same: " + copies.front().path.Full() + "\n"
            : "";
    EXPECT_EQ(err.str(), "sgedit: " + path + " could not be restored: " + open_elsewhere +
                             "; it was left as it was\n" + backed_up)
        << c.name;
    EXPECT_EQ(out.str(), "") << c.name;
    EXPECT_EQ(ReadFileBytes(path), "abZdefgh") << c.name;
    if (c.backed_up) {
      EXPECT_EQ(ReadFileBytes(copies.front().path.Full()), "abZdefgh") << c.name;
    }
    EXPECT_EQ(testing::RestoreFilesLeftIn(dir.path(), "GAME1.SAV"), 0) << c.name;
  }
}

}  // namespace
}  // namespace sgedit
