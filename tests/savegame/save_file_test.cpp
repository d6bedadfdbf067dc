#include "savegame/save_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "savegame/commit.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;
using testing::ScriptedConsole;
using testing::TempDir;

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class SaveFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(path_, "abcdef");
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  TempDir dir_;
  std::string path_ = dir_.Path("GAME.SAV");
  SaveGame save_;
};

TEST_F(SaveFileTest, ReadsBytesAndZeroBeyondTheEnd) {
  EXPECT_EQ(save_.SaveGameLength(), 6);
  EXPECT_EQ(save_.ReadSaveByte(0), 'a');
  EXPECT_EQ(save_.ReadSaveByte(5), 'f');
  EXPECT_EQ(save_.ReadSaveByte(6), 0);
  EXPECT_EQ(save_.ReadSaveByte(1 << 30), 0);
  EXPECT_EQ(save_.ReadSaveByte(-1), 0);
}

TEST_F(SaveFileTest, WritesInPlaceAndNeverOutsideTheFile) {
  save_.BeginWrites();
  save_.WriteSaveByte(2, 'X');
  EXPECT_EQ(save_.ReadSaveByte(2), 'X');
  EXPECT_EQ(save_.FinishWrites(), std::nullopt);

  save_.BeginWrites();
  save_.WriteSaveByte(6, 'Y');
  EXPECT_NE(save_.FinishWrites(), std::nullopt);
  EXPECT_EQ(ReadFileBytes(path_), "abXdef");
}

TEST_F(SaveFileTest, BlockReadsFillBeyondTheEndWithZeros) {
  std::vector<uint8_t> block(8, 0xEE);
  save_.ReadBlock(-1, block);
  EXPECT_EQ(block, (std::vector<uint8_t>{0, 'a', 'b', 'c', 'd', 'e', 'f', 0}));
}

TEST_F(SaveFileTest, NoticesWhenTheFileWasReplacedOrResized) {
  EXPECT_TRUE(save_.StillTheOpenedFile());

  // A game that saves by writing a new file and renaming it over the old one.
  WriteFile(dir_.Path("new"), "abcdef");
  ASSERT_EQ(std::rename(dir_.Path("new").c_str(), path_.c_str()), 0);
  EXPECT_FALSE(save_.StillTheOpenedFile());

  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ASSERT_EQ(truncate(path_.c_str(), 3), 0);
  EXPECT_FALSE(save_.StillTheOpenedFile());

  ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  ASSERT_EQ(unlink(path_.c_str()), 0);
  EXPECT_FALSE(save_.StillTheOpenedFile());
}

TEST(SaveFileOpenTest, RefusesWhatIsNotAnExistingRegularFile) {
  TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SaveGame save;
  // A FIFO must neither hang the open nor be accepted.
  EXPECT_EQ(save.OpenSaveGame(fifo), "Not a regular file");
  EXPECT_NE(save.OpenSaveGame(dir.path()), std::nullopt);
  EXPECT_NE(save.OpenSaveGame(dir.Path("missing")), std::nullopt);
  EXPECT_FALSE(save.IsOpen());
}

TEST_F(SaveFileTest, CommitWritesAndReportsSuccess) {
  ScriptedConsole t;
  EXPECT_TRUE(CommitChanges(t.console, save_, [&] { save_.WriteSaveByte(0, 'Z'); }));
  EXPECT_EQ(ReadFileBytes(path_), "Zbcdef");
}

TEST_F(SaveFileTest, CommitToAReplacedFileWritesNothingAndSaysSo) {
  WriteFile(dir_.Path("new"), "uvwxyz");
  ASSERT_EQ(std::rename(dir_.Path("new").c_str(), path_.c_str()), 0);
  ScriptedConsole t;
  t.keys = {" "};
  EXPECT_FALSE(CommitChanges(t.console, save_, [&] { save_.WriteSaveByte(0, 'Z'); }));
  EXPECT_EQ(RowText(t.screen(), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
  EXPECT_EQ(RowText(t.screen(), 23), "Press any key to continue");
  EXPECT_EQ(ReadFileBytes(path_), "uvwxyz");
}

TEST_F(SaveFileTest, CommitWithAFailedWriteShowsTheReason) {
  ScriptedConsole t;
  t.keys = {" "};
  EXPECT_FALSE(CommitChanges(t.console, save_, [&] { save_.WriteSaveByte(100, 'Z'); }));
  EXPECT_EQ(RowText(t.screen(), 22), "The changes could not be written to the saved game:");
  EXPECT_EQ(RowText(t.screen(), 23), "Offset 100 lies outside the file.");
  EXPECT_EQ(RowText(t.screen(), 24), "Press any key to continue");
  EXPECT_EQ(ReadFileBytes(path_), "abcdef");
}

}  // namespace
}  // namespace sgedit
