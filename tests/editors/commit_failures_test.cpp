// SPDX-License-Identifier: MIT
// Every editor's commit on a failing disk, at every step of the commit: the
// message rows tell what happened to the file, no success is claimed, and the
// file ends as it was, or keeps a journal that the next open repairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "console/name_glyphs.h"
#include "savegame/structure_scan.h"
#include "store/backup.h"
#include "store/commit.h"
#include "store/repair.h"
#include "testing/editor_drives.h"
#include "testing/failing_disk.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::ReadFileBytes;
using testing::RowText;
using testing::ScriptedConsole;
using testing::TempDir;
using Target = FailingIo::Target;
using Call = FailingIo::Call;

class CommitFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto game = testing::BuildStandardGame();
    layout_ = game.layout;
    game.image.WriteTo(path_);
    original_ = ReadFileBytes(path_);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    ScanProgress unseen;
    ASSERT_EQ(ScanSaveGame(save_, records_, unseen).result, ScanResult::kAccepted);
    BuildNameTables(names_);
  }

  std::vector<testing::EditorDrive> Editors() {
    return testing::StandardGameEditors(session_, layout_);
  }

  // Runs the editor up to its "Y", then one key for the failure's prompt;
  // gives the message rows at the end.
  std::vector<std::string> RunToFailure(const testing::EditorDrive& editor) {
    ScriptedConsole t;
    for (const Key& key : editor.keys_to_yes) t.keys.Add(key);
    t.keys.Add(" ");
    EXPECT_EQ(editor.run(t.console), EditOutcome::kFailed) << editor.name;
    EXPECT_EQ(t.keys.Remaining(), 0u) << editor.name;
    std::vector<std::string> rows;
    for (int row = 22; row <= 25; ++row) rows.push_back(RowText(t.screen(), row));
    if (editor.success != nullptr) {
      for (const auto& row : rows) EXPECT_NE(row, editor.success) << editor.name;
    }
    return rows;
  }

  // Whether a journal that describes a change waits for the next open.
  bool JournalLeft() const {
    SaveGame again;
    EXPECT_EQ(again.OpenSaveGame(path_), std::nullopt);
    return InspectJournal(again, state_).state == JournalState::kWouldUndo;
  }

  // Opens the file again on a sound disk, as the next run would.
  RepairOutcome Reopen() {
    SaveGame again;
    EXPECT_EQ(again.OpenSaveGame(path_), std::nullopt);
    WriteRecord record;
    return RepairUnfinishedCommit(again, record, state_);
  }

  TempDir dir_;
  TempDir state_dir_;
  StateDirectory state_{state_dir_.path()};
  std::string path_ = dir_.Path("GAME");
  std::string original_;
  FailingIo io_;
  NameTables names_;
  EditSession session_{names_, state_, io_};
  SaveGame& save_ = session_.Game();
  LocatedRecords& records_ = session_.Records();
  testing::GameLayout layout_;
};

TEST_F(CommitFailuresTest, EveryStepThatFailsLeavesTheFileAsItWasAndSaysSo) {
  // Each on a row of its own, its start cut where it is longer than the row.
  const auto row = [](const std::string& dir) {
    return FitGlyphs(NameGlyphs(dir), Screen::kColumns, CutSide::kStart);
  };
  const std::string journal_dir = row(state_.JournalDir().Full());
  const std::string backup_dir = row(state_.BackupFolder(SystemFileIo(), path_).Full());
  const std::string lock_dir = row(state_.LockDir().Full());
  const std::string rolled_back = "The saved game was left as it was.";
  struct Case {
    const char* step;
    FailingIo::Fault fault;
    std::vector<std::string> rows;
  } cases[] = {
      {"journal write",
       {Target::kJournal, Call::kWrite},
       {"Nothing was written: the journal could not be written in", journal_dir,
        "No space left on device.", "Press any key to continue"}},
      {"journal flush",
       {Target::kJournal, Call::kFlush, 1, false, EIO},
       {"Nothing was written: the journal could not be written in", journal_dir,
        "Input/output error.", "Press any key to continue"}},
      {"backup write",
       {Target::kBackup, Call::kWrite},
       {"Nothing was written: the saved game could not be backed up in", backup_dir,
        "No space left on device.", "Press any key to continue"}},
      {"backup rename",
       {Target::kBackup, Call::kRename, 1, false, EIO},
       {"Nothing was written: the saved game could not be backed up in", backup_dir,
        "Input/output error.", "Press any key to continue"}},
      {"backup directory flush",
       {Target::kBackup, Call::kFlushDirectory, 1, false, EIO},
       {"Nothing was written: the saved game could not be backed up in", backup_dir,
        "Input/output error.", "Press any key to continue"}},
      {"journal directory creation",
       {Target::kJournal, Call::kMakeDirectory, 1, false, EACCES},
       {"Nothing was written: the journal could not be written in", journal_dir,
        "Permission denied.", "Press any key to continue"}},
      {"lock file creation",
       {Target::kLock, Call::kCreate, 1, false, EACCES},
       {"Nothing was written: the saved game could not be locked in", lock_dir,
        "Permission denied.", "Press any key to continue"}},
      {"lock",
       {Target::kLock, Call::kLock, 1, false, ENOLCK},
       {"Nothing was written: the saved game could not be locked in", lock_dir,
        "No locks available.", "Press any key to continue"}},
      {"first data write",
       {Target::kSaveGame, Call::kWrite},
       {"The changes could not be written to the saved game:", "No space left on device.",
        rolled_back, "Press any key to continue"}},
      {"data flush",
       {Target::kSaveGame, Call::kFlush, 1, false, EIO},
       {"The changes could not be written to the saved game:", "Input/output error.", rolled_back,
        "Press any key to continue"}},
  };
  for (const Case& c : cases) {
    for (const testing::EditorDrive& editor : Editors()) {
      io_.Reset();
      io_.faults = {c.fault};
      // Every step from the start: the directories are made again, and the
      // file is backed up again. The lock file the last case kept open is
      // let go first (Windows removes no directory with a file open in it).
      session_.Record().lock_file = {};
      for (const auto& part : std::filesystem::directory_iterator(state_dir_.path())) {
        std::filesystem::remove_all(part.path());
      }
      ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
      state_ = StateDirectory(state_dir_.path());
      EXPECT_EQ(RunToFailure(editor), c.rows) << editor.name << ", " << c.step;
      EXPECT_EQ(ReadFileBytes(path_), original_) << editor.name << ", " << c.step;
      EXPECT_FALSE(JournalLeft()) << editor.name << ", " << c.step;
      ASSERT_EQ(session_.Record().RememberStatus(save_), std::nullopt);
    }
  }
}

TEST_F(CommitFailuresTest, WhenTheOldBytesCannotGoBackTheNextOpenKeepsAWholeChange) {
  for (const testing::EditorDrive& editor : Editors()) {
    io_.Reset();
    // The writes land, the flush fails, and so does every write after it.
    io_.faults = {{Target::kSaveGame, Call::kFlush, 1, true, EIO},
                  {Target::kSaveGame, Call::kWrite, 1, true, EIO, Call::kFlush}};
    const std::vector<std::string> rows = RunToFailure(editor);
    EXPECT_EQ(rows[2],
              "The saved game may be partly changed; it will be repaired when next opened.")
        << editor.name;
    const std::string changed = ReadFileBytes(path_);
    ASSERT_NE(changed, original_) << editor.name;
    // Every byte of the change landed: the file is whole, with the change
    // the user confirmed, and that is what the next open keeps.
    EXPECT_EQ(Reopen().result, RepairResult::kKeptWhole) << editor.name;
    EXPECT_EQ(ReadFileBytes(path_), changed) << editor.name;
    EXPECT_EQ(Reopen().result, RepairResult::kNothingToRepair) << editor.name;
    testing::WriteFileBytes(path_, original_);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }
}

TEST_F(CommitFailuresTest, AGameSaveDuringTheWritesIsToldAndItsBytesKept) {
  // Show Map's writes are flushed; then the game saves its first byte.
  io_.after = [&](Target target, Call call, int n) {
    if (target == Target::kSaveGame && call == Call::kFlush && n == 1) {
      std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary) << '!';
    }
  };
  const std::vector<std::string> rows = RunToFailure(Editors()[0]);
  EXPECT_EQ(rows[0], "Another program changed the saved game while it was written.");
  EXPECT_TRUE(rows[1].ends_with(" bytes it changed went back; the rest are that program's."))
      << rows[1];
  EXPECT_TRUE(rows[2].starts_with("The newest backup: ")) << rows[2];
  std::string expected = original_;
  expected[0] = '!';
  EXPECT_EQ(ReadFileBytes(path_), expected) << "every map cell back, the game's byte kept";
}

TEST_F(CommitFailuresTest, AWriteCutShortInTheMiddleIsRepairedOnTheNextOpen) {
  // Show Map on a disk that fills up after part of the cells: each write moves
  // half of what it is given, and every write after the first fails.
  io_.short_writes = true;
  io_.faults = {{Target::kSaveGame, Call::kWrite, 2, true}};
  RunToFailure(Editors()[0]);
  const std::string torn = ReadFileBytes(path_);
  ASSERT_NE(torn, original_) << "the first half-write should have landed";
  EXPECT_TRUE(JournalLeft());
  EXPECT_EQ(Reopen().result, RepairResult::kUndone);
  EXPECT_EQ(ReadFileBytes(path_), original_);
}

}  // namespace
}  // namespace sgedit
