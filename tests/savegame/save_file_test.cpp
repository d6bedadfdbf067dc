// SPDX-License-Identifier: MIT

#include "savegame/save_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;
using testing::ScriptedConsole;
using testing::TempDir;

// Reads a six-byte file through SaveGame as bytes, blocks and words, and checks what lies beyond
// its ends and what the read cache hides. The fixture opens the file before each of its tests,
// while the refusal test starts with nothing open. WriteFile changes the file without SaveGame
// knowing, so a test must call DropReadCache before it expects the new bytes.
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

TEST_F(SaveFileTest, BlockReadsFillBeyondTheEndWithZeros) {
  // The filler is not zero, so the zeros expected below must have been written by the read.
  std::vector<uint8_t> block(8, 0xEE);
  // Eight bytes from offset -1 cover -1 to 6, one position beyond each end of the file.
  save_.ReadBlock(-1, block);
  EXPECT_EQ(block, (std::vector<uint8_t>{0, 'a', 'b', 'c', 'd', 'e', 'f', 0}));
}

TEST(SaveFileOpenTest, RefusesWhatIsNotAnExistingRegularFile) {
  TempDir dir;
  SaveGame save;
  EXPECT_NE(save.OpenSaveGame(dir.path()), std::nullopt);
  EXPECT_NE(save.OpenSaveGame(dir.Path("missing")), std::nullopt);
  EXPECT_FALSE(save.IsOpen());
}

TEST_F(SaveFileTest, TheReadCacheCanBeDroppedToSeeAnotherProgramsWrite) {
  // This read fills the cache; without it the later check for the old byte would prove nothing.
  EXPECT_EQ(save_.ReadSaveByte(2), 'c');
  WriteFile(path_, "abZdef");
  EXPECT_EQ(save_.ReadSaveByte(2), 'c') << "served from the cache";
  save_.DropReadCache();
  EXPECT_EQ(save_.ReadSaveByte(2), 'Z');
}

TEST_F(SaveFileTest, WordsAreReadLowByteFirstAsTwosComplement) {
  // The length is given because the text contains a zero byte, at which a plain C string would end
  // after four bytes.
  WriteFile(path_, std::string("\x34\x12\xFF\xFF\x00\x80", 6));
  save_.DropReadCache();
  EXPECT_EQ(save_.ReadSaveWord(0), 0x1234);
  EXPECT_EQ(save_.ReadSaveWord(2), -1);
  // The bytes 00 80 make 0x8000, the lowest 16-bit value. At offset 5 the same 80 becomes the low
  // byte, so the word is a positive 128.
  EXPECT_EQ(save_.ReadSaveWord(4), -32768);
  EXPECT_EQ(save_.ReadSaveWord(5), 0x80) << "the byte beyond the end reads as 0";
}

}  // namespace
}  // namespace sgedit
