// SPDX-License-Identifier: MIT

#include "editors/map/map_reveal.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;
using testing::ScriptedConsole;
using testing::TempDir;

// Runs the map reveal against a standard game in a temporary directory, feeding it scripted keys
// and then comparing the file on disk byte for byte with a copy taken before the session opened
// it. The file is opened but not scanned, so the reveal has to work without located records.
// Screen rows 22 and 23 are checked for what the user is told.
class MapRevealTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::BuildStandardGame().image.WriteTo(path_);
    original_ = ReadFileBytes(path_);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  EditOutcome Reveal(std::initializer_list<Key> keys) {
    for (const Key& key : keys) t_.keys.Add(key);
    const EditOutcome outcome = RevealMap(t_.console, session_);
    // A leftover key would mean the reveal returned before reaching a prompt the test expected.
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    return outcome;
  }

  TempDir dir_;
  std::string path_ = dir_.Path("GAME");
  std::string original_;
  testing::ScratchState state_;
  NameTables names_;
  // Built from names_ and state_, so it must stay declared after them; save_ in turn refers into
  // it.
  EditSession session_{names_, state_.store};
  SaveGame& save_ = session_.Game();
  ScriptedConsole t_;
};

TEST_F(MapRevealTest, NoLeavesTheFileAsItWasAndEscIsIgnored) {
  EXPECT_EQ(Reveal({keys::kEsc, keys::kEnter, "n"}), EditOutcome::kLeft);
  EXPECT_EQ(ReadFileBytes(path_), original_);
  EXPECT_EQ(RowText(t_.screen(), 22), "");
}

TEST_F(MapRevealTest, YesSetsTheFirstByteOfEveryMapCellAndNothingElse) {
  EXPECT_EQ(Reveal({"y", " "}), EditOutcome::kSaved);
  const std::string revealed = ReadFileBytes(path_);
  ASSERT_EQ(revealed.size(), original_.size());
  std::string expected = original_;
  // One byte in every four, (196640 - 131108) / 4 + 1 = 16384 cells; the last cell ends at 196643,
  // right before the "LS_SPR" tag.
  for (size_t offset = 131108; offset <= 196640; offset += 4) expected[offset] = '\xFF';
  EXPECT_EQ(revealed, expected);
  EXPECT_EQ(revealed.substr(196644, 6), "LS_SPR");
  EXPECT_EQ(RowText(t_.screen(), 22), "Map is now visible.");
  EXPECT_EQ(RowText(t_.screen(), 23), "Press any key to continue");

  // Revealing an already revealed map must change nothing.
  Reveal({"Y", " "});
  EXPECT_EQ(ReadFileBytes(path_), revealed);
}

TEST_F(MapRevealTest, AReplacedFileIsNotWrittenAndNoSuccessIsShown) {
  // The replacement has the same bytes, so the refusal cannot come from differing content.
  testing::BuildStandardGame().image.WriteTo(dir_.Path("new"));
  testing::ReplaceFile(path_, dir_.Path("new"));
  EXPECT_EQ(Reveal({"Y", " "}), EditOutcome::kFailed);
  EXPECT_EQ(ReadFileBytes(path_), original_);
  EXPECT_EQ(RowText(t_.screen(), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
}

}  // namespace
}  // namespace sgedit
