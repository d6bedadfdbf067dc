// SPDX-License-Identifier: MIT
// The history of a saved game's changes across runs, and taking them back
// one at a time: the file goes back byte for byte, an undo never takes back
// what the game saved since, and nothing is left once all are taken back.
#include "store/history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/commit.h"
#include "store/journal_file.h"
#include "store/repair.h"
#include "store/undo.h"
#include "testing/store_fixture.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::WriteFileBytes;

struct Change {
  int64_t offset;
  char value;
  const char* screen;
};

class HistoryTest : public ::testing::Test, protected testing::StoreFixture {
 protected:
  void SetUp() override { WriteFileBytes(path_, "abcdefgh"); }

  // One run of the editor: the file opened (and repaired), the changes
  // committed one by one, the file closed.
  void Run(const std::vector<Change>& changes) {
    SaveGame save(io_);
    WriteRecord record;
    ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
    RepairUnfinishedCommit(save, record, state_);
    for (const Change& change : changes) {
      ChangeSet staged;
      staged.screen = change.screen;
      staged.Write(change.offset, static_cast<uint8_t>(change.value));
      ASSERT_EQ(CommitChanges(save, record, state_, staged).result, CommitResult::kWritten);
    }
    save.CloseSaveGame();
    SettleJournals(record, io_, state_);
  }

  // One run of --undo.
  UndoResult Undo() {
    SaveGame save(io_);
    WriteRecord record;
    EXPECT_EQ(save.OpenSaveGame(path_), std::nullopt);
    RepairUnfinishedCommit(save, record, state_);
    const UndoResult result = UndoNewestChange(save, record, state_).result;
    save.CloseSaveGame();
    SettleJournals(record, io_, state_);
    return result;
  }

  std::vector<std::string> Screens() {
    std::vector<std::string> screens;
    for (const Journal& change : ReadHistory(io_, state_, path_)) {
      screens.push_back((change.undoes_ns != 0 ? "undo " : "") + change.screen);
    }
    return screens;
  }
};

TEST_F(HistoryTest, ThreeChangesInTwoRunsAreTakenBackOneAtATime) {
  Run({{2, 'Z', "Edit Unit"}, {5, 'Y', "Edit Resources"}});
  Run({{0, 'A', "Show Map"}});
  EXPECT_EQ(Screens(), (std::vector<std::string>{"Edit Unit", "Edit Resources", "Show Map"}));

  for (const char* expected : {"abZdeYgh", "abZdefgh", "abcdefgh"}) {
    EXPECT_EQ(Undo(), UndoResult::kTookBack) << expected;
    EXPECT_EQ(ReadFileBytes(path_), expected);
  }
  EXPECT_EQ(Undo(), UndoResult::kNothingLeft);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
  EXPECT_EQ(Screens(),
            (std::vector<std::string>{"Edit Unit", "Edit Resources", "Show Map", "undo Show Map",
                                      "undo Edit Resources", "undo Edit Unit"}));
}

TEST_F(HistoryTest, AGameSaveSinceTheNewestChangeStopsTheUndo) {
  Run({{2, 'Z', "Edit Unit"}});
  std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(7).put('X');
  EXPECT_EQ(Undo(), UndoResult::kChangedSince);
  EXPECT_EQ(ReadFileBytes(path_), "abZdefgX");
  EXPECT_EQ(Screens(), std::vector<std::string>{"Edit Unit"}) << "and no undo is in the history";
}

TEST_F(HistoryTest, AChangeOfARunThatDiedBeforeItClosedTheFileIsInTheHistory) {
  {
    SaveGame save(io_);
    WriteRecord record;
    ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
    ChangeSet staged;
    staged.screen = "Edit Cities";
    staged.Write(3, 'Q');
    ASSERT_EQ(CommitChanges(save, record, state_, staged).result, CommitResult::kWritten);
    // Killed here: the file is never closed, its journal never settled.
  }
  EXPECT_TRUE(Screens().empty());
  Run({});
  EXPECT_EQ(Screens(), std::vector<std::string>{"Edit Cities"});
  EXPECT_EQ(Undo(), UndoResult::kTookBack);
  EXPECT_EQ(ReadFileBytes(path_), "abcdefgh");
}

TEST_F(HistoryTest, AJournalThatCannotBeMovedIntoTheHistoryWaitsForTheNextOpen) {
  io_.faults = {{testing::FailingIo::Target::kJournal, testing::FailingIo::Call::kRename}};
  Run({{2, 'Z', "Edit Unit"}});
  EXPECT_TRUE(Screens().empty());
  io_.Reset();
  Run({});
  EXPECT_EQ(Screens(), std::vector<std::string>{"Edit Unit"});
}

TEST_F(HistoryTest, TwoOpensOfTwoFilesAtOnePathClosingAtOnceKeepBothHistories) {
  // The game put a new file in place of the one an sgedit has open (each
  // has a lock and a journal file of its own), and another sgedit opened
  // the new one. Each makes a change; both close at once (the session ends):
  // the second settles its journal file while the first is settling its
  // own, once the first has read what is in the history (at its third read
  // of its journal file, the one that looks at the room after its journals).
  using Target = testing::FailingIo::Target;
  using Call = testing::FailingIo::Call;
  SaveGame first(io_);
  WriteRecord first_record;
  ASSERT_EQ(first.OpenSaveGame(path_), std::nullopt);
  ChangeSet unit;
  unit.screen = "Edit Unit";
  unit.Write(2, 'Z', 'c');
  ASSERT_EQ(CommitChanges(first, first_record, state_, unit).result, CommitResult::kWritten);
  WriteFileBytes(dir_.Path("new"), "abZdefgh");
  testing::ReplaceFile(path_, dir_.Path("new"));
  SaveGame second(io_);
  WriteRecord second_record;
  ASSERT_EQ(second.OpenSaveGame(path_), std::nullopt);
  ChangeSet cities;
  cities.screen = "Edit Cities";
  cities.Write(5, 'Y', 'f');
  ASSERT_EQ(CommitChanges(second, second_record, state_, cities).result, CommitResult::kWritten);

  io_.Reset();
  bool second_closed = false;
  io_.after = [&](Target target, Call call, int n) {
    if (target == Target::kJournal && call == Call::kRead && n == 3 && !second_closed) {
      second_closed = true;
      second.CloseSaveGame();
      SettleJournals(second_record, io_, state_);
    }
  };
  first.CloseSaveGame();
  SettleJournals(first_record, io_, state_);
  io_.after = nullptr;
  ASSERT_TRUE(second_closed);
  std::vector<std::string> screens = Screens();
  std::sort(screens.begin(), screens.end());
  EXPECT_EQ(screens, (std::vector<std::string>{"Edit Cities", "Edit Unit"}));
}

TEST_F(HistoryTest, AChangeRefusedOnAFullDiskIsNotInTheHistory) {
  // The disk is full: the commit is refused, and so is what would mark its
  // journal spent, but the file holds its old bytes and the user is told
  // so. Once there is room again, the next change is made, and the history
  // has that one alone.
  using Target = testing::FailingIo::Target;
  using Call = testing::FailingIo::Call;
  const struct {
    const char* name;
    std::vector<testing::FailingIo::Fault> faults;
    CommitResult refused_as;
  } cases[] = {
      {"the change's write and its write back",
       {{Target::kSaveGame, Call::kWrite, 1, true}},
       CommitResult::kRolledBack},
      {"the journal's flush and the mark that spends it",
       {{Target::kJournal, Call::kFlush, 1}, {Target::kJournal, Call::kWrite, 2}},
       CommitResult::kNoJournal},
  };
  for (const auto& c : cases) {
    io_.Reset();
    std::filesystem::remove_all(state_dir_.path());
    std::filesystem::create_directories(state_dir_.path());
    WriteFileBytes(path_, "abcdefgh");
    SaveGame save(io_);
    WriteRecord record;
    ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
    ChangeSet refused;
    refused.screen = "Edit Unit";
    refused.Write(2, 'Z', 'c');
    io_.faults = c.faults;
    ASSERT_EQ(CommitChanges(save, record, state_, refused).result, c.refused_as) << c.name;
    io_.Reset();
    ChangeSet made;
    made.screen = "Edit Resources";
    made.Write(5, 'Y', 'f');
    ASSERT_EQ(CommitChanges(save, record, state_, made).result, CommitResult::kWritten) << c.name;
    save.CloseSaveGame();
    SettleJournals(record, io_, state_);
    Run({});
    EXPECT_EQ(ReadFileBytes(path_), "abcdeYgh") << c.name;
    EXPECT_EQ(Screens(), std::vector<std::string>{"Edit Resources"}) << c.name;
    EXPECT_EQ(Undo(), UndoResult::kTookBack) << c.name;
    EXPECT_EQ(Undo(), UndoResult::kNothingLeft)
        << "no change never made stops the undo: " << c.name;
  }
}

TEST_F(HistoryTest, AJournalKeptAsideTakesNoEarlierChangeOutOfTheHistory) {
  // One sgedit's change is made; then a change to the same file, in the
  // same journal file, meets the game's save: over its byte right after it
  // was written (another sgedit's commit), or once it was left half done
  // (this one's, the file opened again after it). That change's journal no
  // longer fits the file and is kept aside; the change made before it, and
  // still in the file, stays in the history.
  using Target = testing::FailingIo::Target;
  using Call = testing::FailingIo::Call;
  const auto game_saves_at = [&](int64_t offset) {
    std::fstream(path_, std::ios::in | std::ios::out | std::ios::binary).seekp(offset).put('G');
  };
  struct Case {
    const char* name;
    bool by_another;
    std::vector<testing::FailingIo::Fault> faults;
    CommitResult result;
    int64_t game_saves_at;
  } cases[] = {
      {"written over while written", true, {}, CommitResult::kChangedWhileWritten, 5},
      {"left half done, then saved over",
       false,
       {{Target::kSaveGame, Call::kFlush, 1, false, EIO},
        {Target::kSaveGame, Call::kWrite, 1, true, ENOSPC, Call::kFlush}},
       CommitResult::kLeftForRepair,
       7},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(state_dir_.path());
    std::filesystem::create_directories(state_dir_.path());
    io_.Reset();
    WriteFileBytes(path_, "abcdefgh");
    SaveGame save(io_);
    WriteRecord record;
    ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
    ChangeSet made;
    made.screen = "Edit Unit";
    made.Write(2, 'Z', 'c');
    ASSERT_EQ(CommitChanges(save, record, state_, made).result, CommitResult::kWritten);

    SaveGame other(io_);
    WriteRecord other_record;
    ASSERT_EQ(other.OpenSaveGame(path_), std::nullopt);
    SaveGame& second = c.by_another ? other : save;
    WriteRecord& second_record = c.by_another ? other_record : record;
    io_.Reset();
    io_.faults = c.faults;
    if (c.by_another) {
      io_.after = [&](Target target, Call call, int n) {
        if (target == Target::kSaveGame && call == Call::kFlush && n == 1) {
          game_saves_at(c.game_saves_at);
        }
      };
    }
    ChangeSet kept_aside;
    kept_aside.screen = "Edit Resources";
    kept_aside.Write(5, 'Y', 'f');
    EXPECT_EQ(CommitChanges(second, second_record, state_, kept_aside).result, c.result) << c.name;
    io_.Reset();
    if (!c.by_another) game_saves_at(c.game_saves_at);
    for (auto [open, open_record] : {std::pair{&save, &record}, std::pair{&other, &other_record}}) {
      open->CloseSaveGame();
      SettleJournals(*open_record, io_, state_);
    }
    Run({});
    EXPECT_EQ(Screens(), std::vector<std::string>{"Edit Unit"}) << c.name;
  }
}

// The journal file grows with room for the next journals; what goes into
// the history is the journals alone. Bytes after them that are not that
// room may be what a damaged journal left of later ones: they stay.
TEST_F(HistoryTest, AHistoryEntryHoldsItsJournalsAndNoRoomAfterThem) {
  Run({{2, 'Z', "Edit Unit"}, {5, 'Y', "Edit Resources"}});
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(state_.JournalDir().Full())) {
    entries.push_back(entry.path());
  }
  ASSERT_EQ(entries.size(), 1u);
  const platform::OwnPath entry = state_.JournalDir().Below(entries[0].filename().string());
  JournalLog log;
  ASSERT_EQ(ReadJournalLog(io_, entry, log), std::nullopt);
  EXPECT_EQ(log.journals.size(), 2u);
  EXPECT_EQ(std::filesystem::file_size(entries[0]), log.end);

  const std::string journals = ReadFileBytes(entries[0].string());
  for (const auto& [after, kept] :
       {std::pair{std::string(5000, '\0'), std::string()},
        std::pair{std::string(70, '\0') + "x", std::string(70, '\0') + "x"}}) {
    WriteFileBytes(entries[0].string(), journals + after);
    EXPECT_EQ(TrimJournalFile(io_, entry, log.end), std::nullopt);
    EXPECT_EQ(ReadFileBytes(entries[0].string()), journals + kept) << after.size();
  }
}

// Counts the renames, and after far more than a settle can need moves the
// file to a free name, so that a loop that never ends ends here.
class RenameCountingIo : public testing::FailingIo {
 public:
  static constexpr int kBound = 100;
  int renames = 0;

  platform::Failure RenameOwnFile(const platform::OwnPath& from,
                                  const platform::OwnPath& to) override {
    if (++renames <= kBound) return FailingIo::RenameOwnFile(from, to);
    platform::OwnPath free = to;
    free.names.back() += ".stopped";
    return FailingIo::RenameOwnFile(from, free);
  }
};

TEST_F(HistoryTest, ASettleAfterTheLargestNumberEnds) {
  // A history whose newest file has the largest number there is (a name
  // made by hand): the settles after it must end, and lose nothing.
  Run({{2, 'Z', "Edit Unit"}});
  std::vector<std::filesystem::path> entries;
  for (const auto& entry : std::filesystem::directory_iterator(state_.JournalDir().Full())) {
    entries.push_back(entry.path());
  }
  ASSERT_EQ(entries.size(), 1u);
  const std::string name = entries[0].filename().string();
  const std::string key = name.substr(0, name.find('.'));
  std::filesystem::rename(entries[0],
                          entries[0].parent_path() / (key + ".18446744073709551615.1.changes"));
  Run({{5, 'Y', "Edit Resources"}});

  {
    SaveGame save(io_);
    WriteRecord record;
    ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
    ChangeSet staged;
    staged.screen = "Edit Cities";
    staged.Write(3, 'Q');
    ASSERT_EQ(CommitChanges(save, record, state_, staged).result, CommitResult::kWritten);
    // Killed here: the next open settles its journal.
  }
  RenameCountingIo io;
  SaveGame save(io);
  WriteRecord record;
  ASSERT_EQ(save.OpenSaveGame(path_), std::nullopt);
  RepairUnfinishedCommit(save, record, state_);
  EXPECT_LT(io.renames, RenameCountingIo::kBound) << "the settle never ended";
  // No number after the largest is taken, which would list them first:
  // the two changes since wait in their journal file, and nothing is lost.
  EXPECT_EQ(Screens(), std::vector<std::string>{"Edit Unit"});
  JournalLog log;
  ASSERT_EQ(ReadJournalLog(io_, state_.JournalPath(save.OpenedStatus()), log), std::nullopt);
  EXPECT_EQ(log.journals.size(), 2u);
}

}  // namespace
}  // namespace sgedit
