/*
 * Runs the map reveal, commits and the structure scan on a real temporary saved game whose reads,
 * writes or flushes fail on demand. SetUp opens the file while no fault is set; each test then
 * sets one on io_, which save_ works through, and queues the keys that the screens wait for. The
 * outcome is judged by the text on screen rows 22 to 24, the returned result and the file's bytes.
 */
#include "failing_disk_test.h"

#include <gtest/gtest.h>

#include "editors/map/map_reveal.h"
#include "savegame/commit.h"
#include "savegame/structure_scan.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::ReadFileBytes;
using testing::RowText;
using testing::ScriptedConsole;
using testing::TempDir;

class FailingDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::BuildStandardGame().image.WriteTo(path_);
    original_ = ReadFileBytes(path_);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  TempDir dir_;
  std::string path_ = dir_.Path("GAME");
  std::string original_;
  FailingIo io_;
  // Holds on to io_, so it must be declared after it: members are destroyed in reverse order.
  SaveGame save_{io_};
  ScriptedConsole t_;
};

TEST_F(FailingDiskTest, AWriteThatFailsIsReportedAndEndsTheCommit) {
  io_.failing_write = 100;
  t_.keys = {"Y", " "};
  RevealMap(t_.console, save_);
  EXPECT_EQ(RowText(t_.screen(), 22), "The changes could not be written to the saved game:");
  EXPECT_EQ(RowText(t_.screen(), 23), "No space left on device.");
  EXPECT_EQ(RowText(t_.screen(), 24), "Press any key to continue");
  EXPECT_EQ(io_.writes, 100) << "writes went on after the failure";
  const std::string bytes = ReadFileBytes(path_);
  EXPECT_EQ(bytes.size(), original_.size());
  // Writes 1 to 99 landed, one per map cell four bytes apart, so the last changed cell is index
  // 98; from index 99 on the file is as before.
  EXPECT_EQ(bytes[131108 + 4 * 98], '\xFF');
  EXPECT_EQ(bytes.substr(131108 + 4 * 99), original_.substr(131108 + 4 * 99));
}

TEST_F(FailingDiskTest, AFailedFlushIsAFailedCommit) {
  io_.flush_error = EIO;
  t_.keys = {" "};
  EXPECT_FALSE(CommitChanges(t_.console, save_, [&] { save_.WriteSaveByte(0, 1); }));
  EXPECT_EQ(RowText(t_.screen(), 23), "Input/output error.");
}

TEST_F(FailingDiskTest, NothingIsWrittenAfterAReadFailed) {
  io_.read_error = EIO;
  EXPECT_EQ(save_.ReadSaveByte(196644), 0);
  // With the fault gone, the refusal below can only come from the earlier failure, which a later
  // good read does not clear.
  io_.read_error = 0;
  EXPECT_EQ(save_.ReadSaveByte(196644), 'L') << "a failed block must not stay cached";
  t_.keys = {" "};
  EXPECT_FALSE(CommitChanges(t_.console, save_, [&] { save_.WriteSaveByte(0, 1); }));
  EXPECT_EQ(RowText(t_.screen(), 22), "The saved game could not be read, so nothing was written:");
  EXPECT_EQ(RowText(t_.screen(), 23), "Input/output error.");
  EXPECT_EQ(ReadFileBytes(path_), original_);
}

TEST_F(FailingDiskTest, AScanThatCannotReadTheFileRejectsItWithTheReason) {
  io_.read_error = EIO;
  t_.keys = {" "};
  LocatedRecords records;
  EXPECT_FALSE(ScanSaveGame(t_.console, save_, records));
  EXPECT_EQ(RowText(t_.screen(), 22), "The saved game could not be read:");
  EXPECT_EQ(RowText(t_.screen(), 23), "Input/output error.");
  EXPECT_EQ(RowText(t_.screen(), 24), "Press any key to continue");
}

}  // namespace
}  // namespace sgedit
