// Every editor's commit on a failing disk: the system's reason is shown on the
// message rows, the editor's success message never, and the editor returns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "editors/artifacts/artifact_editor.h"
#include "editors/city/city_editor.h"
#include "editors/map/map_reveal.h"
#include "editors/resources/resource_editor.h"
#include "editors/unit/unit_editor.h"
#include "savegame/failing_disk_test.h"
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

class CommitFailuresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto game = testing::BuildStandardGame();
    game.image.WriteTo(path_);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
    ScriptedConsole scan;
    ASSERT_TRUE(ScanSaveGame(scan.console, save_, records_));
    BuildNameTables(names_);
    // Aldric, a Human Warrior holding "Sword of Flames*" (artifact 10).
    unit_.CharacterName = "Aldric";
    unit_.CharacterPos = static_cast<int32_t>(game.layout.character_names[0]);
    unit_.UnitFaith = 3;
    unit_.UnitClass = 2;
    unit_.UnitExperience = 1500;
    unit_.UnitHitPoints = 50;
    for (int k = 1; k <= kArtifactCount; ++k) {
      if (names_.ArtifactNumbers[k] == 10) artifacts_.SelectedArtifact = static_cast<int16_t>(k);
    }
    artifacts_.ArtifactPos = unit_.CharacterPos + static_cast<int32_t>(testing::kFirstArtifactSlot);
  }

  struct Editor {
    const char* name;
    std::vector<Key> keys_to_yes;  // up to and including the "Y" of the save question
    std::function<EditOutcome(Console&)> run;
    const char* success;  // the editor's message after a good commit, if any
  };

  std::vector<Editor> Editors() {
    return {
        {"map reveal",
         {"Y"},
         [&](Console& c) { return RevealMap(c, save_); },
         "Map is now visible."},
        {"unit",
         {"Y"},
         [&](Console& c) { return CommitUnit(c, save_, names_, unit_); },
         "Not all changes will take place until after first battle."},
        {"cities",
         {"S", "Y"},
         [&](Console& c) { return EditCities(c, save_, records_, names_, path_); },
         nullptr},
        {"resources",
         {"S", "Y"},
         [&](Console& c) { return EditResources(c, save_, records_, path_); },
         nullptr},
        {"artifacts",
         {keys::kDown, keys::kEnter, "Y"},
         [&](Console& c) { return ChangeArtifact(c, save_, names_, unit_, path_, artifacts_); },
         nullptr},
    };
  }

  // Runs the editor up to its "Y", then one key for the failure's prompt;
  // gives the message rows at the end.
  std::vector<std::string> RunToFailure(const Editor& editor) {
    ScriptedConsole t;
    for (const Key& key : editor.keys_to_yes) t.keys.Add(key);
    t.keys.Add(" ");
    EXPECT_EQ(editor.run(t.console), EditOutcome::kFailed) << editor.name;
    EXPECT_EQ(t.keys.Remaining(), 0u) << editor.name;
    const std::vector<std::string> rows = t.MessageRows();
    if (editor.success != nullptr) {
      for (const auto& row : rows) EXPECT_NE(row, editor.success) << editor.name;
    }
    return rows;
  }

  TempDir dir_;
  std::string path_ = dir_.Path("GAME");
  FailingIo io_;
  SaveGame save_{io_};
  LocatedRecords records_;
  NameTables names_;
  CharacterLookup unit_;
  ArtifactChoice artifacts_;
};

TEST_F(CommitFailuresTest, AFailedWriteShowsTheReasonAndNothingIsWritten) {
  const std::string original = ReadFileBytes(path_);
  io_.failing_write = 1;
  for (const Editor& editor : Editors()) {
    io_.writes = 0;
    EXPECT_EQ(RunToFailure(editor),
              (std::vector<std::string>{
                  "The changes could not be written to the saved game:", "No space left on device.",
                  "Press any key to continue", ""}))
        << editor.name;
    EXPECT_EQ(io_.writes, 1) << editor.name << ": writes went on after the failure";
    EXPECT_EQ(ReadFileBytes(path_), original) << editor.name;
  }
}

TEST_F(CommitFailuresTest, AFailedFlushShowsTheReason) {
  io_.flush_error = EIO;
  for (const Editor& editor : Editors()) {
    EXPECT_EQ(RunToFailure(editor)[1], "Input/output error.") << editor.name;
  }
}

TEST_F(CommitFailuresTest, AFileThatShrankAfterTheScanIsNotWritten) {
  ASSERT_EQ(truncate(path_.c_str(), save_.SaveGameLength() - 1), 0);
  const std::string shrunk = ReadFileBytes(path_);
  for (const Editor& editor : Editors()) {
    EXPECT_EQ(RunToFailure(editor)[0],
              "The saved game was replaced or changed since it was opened; nothing was written.")
        << editor.name;
    EXPECT_EQ(ReadFileBytes(path_), shrunk) << editor.name;
  }
}

}  // namespace
}  // namespace sgedit
