// SPDX-License-Identifier: MIT
// sgedit --backups and --restore on real files: the list tells which copy
// holds the file as it is, and a restore puts exactly the chosen copy back,
// after backing the file up as it was, or changes nothing and says why.
#include "shell/backup_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "store/backup.h"
#include "store/commit.h"
#include "store/journal.h"
#include "store/journal_file.h"
#include "store/lock_door.h"
#include "store/restore.h"
#include "testing/failing_disk.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class BackupCommandsTest : public ::testing::Test {
 protected:
  // Two commits, each after an open: backups of "abcdefgh" and "abZdefgh";
  // the file holds "abZdefgY".
  void SetUp() override {
    WriteFileBytes(path_, "abcdefgh");
    for (const auto& [offset, value] : {std::pair{2, 'Z'}, std::pair{7, 'Y'}}) {
      SaveGame save_game;
      WriteRecord save_game_record;
      ASSERT_EQ(save_game.OpenSaveGame(path_), std::nullopt);
      ChangeSet change;
      change.Write(offset, value);
      ASSERT_EQ(CommitChanges(save_game, save_game_record, state_, change).result,
                CommitResult::kWritten);
    }
  }

  std::vector<BackupCopy> Copies() {
    return ListBackups(SystemFileIo(), state_.BackupFolder(SystemFileIo(), path_), "GAME1.SAV");
  }

  int Restore(const std::string& backup) {
    // Emptied first because the tests compare the whole text of a run, which must not begin with
    // what an earlier restore printed.
    out_.str("");
    err_.str("");
    return RestoreCommand(SystemFileIo(), state_, path_, backup, out_, err_);
  }

  TempDir dir_;
  TempDir state_dir_;
  StateDirectory state_{state_dir_.path(), std::chrono::milliseconds(50)};
  std::string path_ = dir_.Path("GAME1.SAV");
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(BackupCommandsTest, TheListSaysWhichCopyHoldsTheFileAsItIs) {
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(Restore(Copies()[0].name), 0) << err_.str();
  EXPECT_EQ(ListBackupsCommand(SystemFileIo(), state_, path_, out, err), 0);
  const std::vector<BackupCopy> copies = Copies();
  ASSERT_EQ(copies.size(), 3u);
  std::istringstream lines(out.str());
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "Backups of " + path_ + " in " +
                      state_.BackupFolder(SystemFileIo(), path_).Full() + ", newest first:");
  for (const BackupCopy& copy : copies) {
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("  " + copy.name + "  ", 0), 0u) << line;
    EXPECT_NE(line.find("  8 bytes  "), std::string::npos) << line;
    const bool same = ReadFileBytes(copy.path.Full()) == ReadFileBytes(path_);
    EXPECT_TRUE(line.ends_with(same ? "the same as the file now" : "differs from the file now"))
        << line;
  }
}

TEST_F(BackupCommandsTest, ARestorePutsTheChosenCopyBackAfterBackingUpTheFile) {
  const std::vector<BackupCopy> before = Copies();
  ASSERT_EQ(before.size(), 2u);
  ASSERT_EQ(Restore(""), 0) << err_.str();
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgh") << "the newest by default";
  std::vector<BackupCopy> after = Copies();
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(ReadFileBytes(after[0].path.Full()), "abZdefgY") << "the file as it was is backed up";
  EXPECT_EQ(out_.str(), "Backed up " + path_ + " as it was: " + after[0].path.Full() +
                            "\nRestored " + path_ + " from " + before[0].path.Full() + " (taken " +
                            before[0].stamp.substr(0, 4) + "-" + before[0].stamp.substr(4, 2) +
                            "-" + before[0].stamp.substr(6, 2) + " " +
                            before[0].stamp.substr(9, 2) + ":" + before[0].stamp.substr(11, 2) +
                            ":" + before[0].stamp.substr(13, 2) + ").\n");

  // The oldest, by the name --backups shows or by its path; the file as it
  // is already sits in a backup, so no other is made.
  ASSERT_EQ(Restore(before[1].path.Full()), 0) << err_.str();
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_EQ(Copies().size(), 3u);
  EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 0);
}

TEST_F(BackupCommandsTest, ARestoreThatCannotBeMadeChangesNothingAndSaysWhy) {
  SaveGame open;
  ASSERT_EQ(open.OpenSaveGame(path_), std::nullopt);
  const std::string journal = state_.JournalPath(open.OpenedStatus()).Full();
  std::optional<HeldLock> held;
  struct Case {
    const char* name;
    std::function<void()> set_up;
    std::string backup;
    std::string error;
  } cases[] = {
      {"an unknown backup", [] {}, "GAME1.SAV.20000101-000000.9.0000000000000000",
       "sgedit: " + path_ +
           " has no backup named 'GAME1.SAV.20000101-000000.9.0000000000000000' (sgedit "
           "--backups " +
           path_ + " lists them)\n"},
      {"another sgedit at work",
       [&] {
         held = EnterByIdentity(SystemFileIo(), state_, open.OpenedStatus()).lock;
         ASSERT_TRUE(held);
       },
       "", "sgedit: another sgedit is changing " + path_ + "; nothing was restored\n"},
      {"a journal waits",
       [&] {
         held.reset();
         const auto& s = open.OpenedStatus();
         // A change to this file that does not fit it (the digest before it
         // is not the file's): the open would keep it aside.
         const Journal waiting{path_, s.device, s.file_id, s.born_ns, s.length, 0, {{2, 'c', 'Z'}}};
         const std::vector<uint8_t> bytes = EncodeJournal(waiting);
         WriteFileBytes(journal, std::string(bytes.begin(), bytes.end()));
       },
       "",
       "sgedit: an unfinished change to " + path_ +
           " waits in the journal; open it in sgedit first; nothing was restored\n"},
      {"a damaged backup",
       [&] {
         std::filesystem::remove(journal);
         WriteFileBytes(Copies()[0].path.Full(), "abZdefgX");
       },
       "",
       "sgedit: " + Copies()[0].path.Full() +
           " no longer holds the bytes it was taken with; nothing "
           "was restored\n"},
  };
  for (const Case& c : cases) {
    c.set_up();
    const size_t copies_before = Copies().size();
    EXPECT_EQ(Restore(c.backup), 1) << c.name;
    // Where the file as it was was backed up before the restore stopped
    // (the damaged copy is found while it is copied), that is said too.
    const std::vector<BackupCopy> copies = Copies();
    const std::string backed_up =
        copies.size() > copies_before
            ? "sgedit: " + path_ +
                  " as it was is backed up all the same: " + copies.front().path.Full() + "\n"
            : "";
    EXPECT_EQ(err_.str(), c.error + backed_up) << c.name;
    EXPECT_EQ(ReadFileBytes(path_), "abZdefgY") << c.name;
    EXPECT_EQ(testing::RestoreFilesLeftIn(dir_.path(), "GAME1.SAV"), 0) << c.name;
  }
}

TEST_F(BackupCommandsTest, ARestoreThatFailsAfterBackingUpTheFileSaysWhereTheCopyIs) {
  // The rename into place fails (a game directory the user may not write).
  testing::FailingIo io;
  io.faults = {
      {testing::FailingIo::Target::kSaveGame, testing::FailingIo::Call::kRename, 1, false, EACCES}};
  EXPECT_EQ(RestoreCommand(io, state_, path_, "", out_, err_), 1);
  const std::vector<BackupCopy> copies = Copies();
  ASSERT_EQ(copies.size(), 3u) << "the file as it was was backed up first";
  EXPECT_EQ(ReadFileBytes(copies.front().path.Full()), "abZdefgY");
  EXPECT_EQ(err_.str(), "sgedit: " + path_ +
                            " could not be restored: Permission denied; it was left as it was\n"
                            "sgedit: " +
                            path_ + " as it was is backed up all the same: " +
                            copies.front().path.Full() + "\n");
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgY");
}

TEST_F(BackupCommandsTest, TheListOfAFileThatIsGoneSaysItIsGone) {
  std::filesystem::remove(path_);
  EXPECT_EQ(ListBackupsCommand(SystemFileIo(), state_, path_, out_, err_), 0);
  EXPECT_NE(out_.str().find("  the file is not there now\n"), std::string::npos) << out_.str();
  EXPECT_TRUE(out_.str().ends_with(path_ + " does not exist now; sgedit --restore " + path_ +
                                   " puts the newest copy there.\n"))
      << out_.str();
  // Nor any backup: an error, not an empty list.
  TempDir other_game;
  const std::string other = other_game.Path("GAME1.SAV");
  out_.str("");
  EXPECT_EQ(ListBackupsCommand(SystemFileIo(), state_, other, out_, err_), 1);
  EXPECT_EQ(err_.str(), "sgedit: " + other + " does not exist, and there is no backup of it in " +
                            state_.BackupFolder(SystemFileIo(), other).Full() + "\n");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(BackupCommandsTest, ARestoreWithNoCopyToPutBackSaysSoAndMakesNothing) {
  TempDir other_game;
  const std::string other = other_game.Path("GAME1.SAV");
  WriteFileBytes(other, "abcdefgh");
  const std::string folder = state_.BackupFolder(SystemFileIo(), other).Full();
  EXPECT_EQ(RestoreCommand(SystemFileIo(), state_, other, "", out_, err_), 1);
  EXPECT_EQ(err_.str(), "sgedit: there is no backup of " + other + " in " + folder + "\n");
  EXPECT_FALSE(std::filesystem::exists(folder)) << "no empty folder is left behind";
  EXPECT_EQ(ReadFileBytes(other), "abcdefgh");
}

}  // namespace
}  // namespace sgedit
