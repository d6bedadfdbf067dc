// SPDX-License-Identifier: MIT
// sgedit --history and --undo on real files: what the list says of each
// change and of the file, and what each undo says it took back or why not.
#include "shell/history_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "store/commit.h"
#include "store/repair.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class HistoryCommandsTest : public ::testing::Test {
 protected:
  // Two runs of the editor: Edit Resources, then Edit Unit.
  void SetUp() override {
    WriteFileBytes(path_, "abcdefgh");
    for (const auto& [offset, screen, summary] :
         {std::tuple{2, "Edit Resources", "Gold 99 \u2192 100"}, std::tuple{5, "Edit Unit", ""}}) {
      SaveGame save_game;
      WriteRecord record;
      ASSERT_EQ(save_game.OpenSaveGame(path_), std::nullopt);
      ChangeSet change;
      change.screen = screen;
      change.summary = summary;
      change.Write(offset, '!');
      ASSERT_EQ(CommitChanges(save_game, record, state_, change).result, CommitResult::kWritten);
      save_game.CloseSaveGame();
      SettleJournals(record, SystemFileIo(), state_);
    }
  }

  // The command's output with every time as TIME.
  std::string Run(int (*command)(FileIo&, const StateDirectory&, const std::string&, std::ostream&,
                                 std::ostream&),
                  int& status) {
    std::ostringstream out;
    std::ostringstream err;
    status = command(SystemFileIo(), state_, path_, out, err);
    return WithoutTimes(out.str() + err.str());
  }
  std::string History(bool json = false) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(HistoryCommand(SystemFileIo(), state_, path_, json, out, err), 0) << err.str();
    return WithoutTimes(out.str());
  }
  static std::string WithoutTimes(const std::string& text) {
    return std::regex_replace(text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"),
                              "TIME");
  }

  TempDir dir_;
  TempDir state_dir_;
  StateDirectory state_{state_dir_.path(), std::chrono::milliseconds(50)};
  std::string path_ = dir_.Path("GAME1.SAV");
};

TEST_F(HistoryCommandsTest, TheListAndEachUndoSayWhatTheyDid) {
  EXPECT_EQ(History(), "Changes of " + path_ +
                           ", newest first:\n"
                           "  TIME  Edit Unit: 1 byte  the file as it is now\n"
                           "  TIME  Edit Resources: Gold 99 \u2192 100  the file changed since\n");
  int status = -1;
  EXPECT_EQ(Run(UndoCommand, status),
            "Took back Edit Unit: 1 byte, made TIME; the file is now as it was before it.\n");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFileBytes(path_), "ab!defgh");
  EXPECT_EQ(Run(UndoCommand, status),
            "Took back Edit Resources: Gold 99 \u2192 100, made TIME; "
            "the file is now as it was before it.\n");
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_EQ(Run(UndoCommand, status),
            "sgedit: no change of " + path_ + " is left to take back; nothing was changed\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(History(),
            "Changes of " + path_ +
                ", newest first:\n"
                "  TIME  took back Edit Resources: Gold 99 \u2192 100  the file as it is now\n"
                "  TIME  took back Edit Unit: 1 byte  the file changed since\n"
                "  TIME  Edit Unit: 1 byte  the file changed since\n"
                "  TIME  Edit Resources: Gold 99 \u2192 100  the file changed since\n");
  const std::string json = History(true);
  EXPECT_NE(json.find("\"screen\": \"Edit Resources\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"takes_back\": \"TIME\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"the_file_as_it_is_now\": true"), std::string::npos) << json;
}

TEST_F(HistoryCommandsTest, AnUndoAfterTheGameSavedRefusesAndPointsToTheBackups) {
  std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(0).put('G');
  int status = -1;
  EXPECT_EQ(Run(UndoCommand, status),
            "sgedit: " + path_ +
                " has changed since Edit Unit: 1 byte, made TIME; nothing was taken back "
                "(sgedit --restore " +
                path_ + " puts a whole backup back)\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFileBytes(path_), "Gb!de!gh");
}

}  // namespace
}  // namespace sgedit
