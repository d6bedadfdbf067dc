// SPDX-License-Identifier: MIT

#include "shell/app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "console/name_glyphs.h"
#include "platform/file_system.h"
#include "store/file_digest.h"
#include "store/journal.h"
#include "store/journal_file.h"
#include "store/lock_door.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::BuildStandardGame;
using testing::ReadFileBytes;
using testing::RowText;
using testing::ScreenRecorder;
using testing::ScriptedKeys;
using testing::TempDir;

using testing::kHighlight;

// Hands out the scripted keys, running a test's action just before a given
// key, to change the directory while the program runs. Asks the program to
// quit (as Ctrl-C does) when quit_at_end is set and the keys are used up.
class HookedKeys : public KeySource {
 public:
  explicit HookedKeys(ScriptedKeys& keys) : keys_(keys) {}
  Key ReadKey() override {
    if (auto hook = before_key.find(count_); hook != before_key.end()) hook->second();
    ++count_;
    if (quit_at_end && keys_.Remaining() == 0) throw QuitRequested{};
    return keys_.ReadKey();
  }
  void DiscardTypedKeys() override { keys_.DiscardTypedKeys(); }

  std::map<size_t, std::function<void()>> before_key;
  bool quit_at_end = false;

 private:
  ScriptedKeys& keys_;
  size_t count_ = 0;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::MakeDirectory(saves_); }

  void AddGood(const std::string& name) { BuildStandardGame().image.WriteTo(saves_ + name); }

  // Runs the program over the keys; a test that gets the keys wrong fails
  // instead of hanging, since the scripted keyboard throws when it runs out.
  void Run(std::initializer_list<Key> keys) {
    for (const Key& key : keys) keys_.Add(key);
    Console console(hooked_, &recorder_);
    App app(console, state_.store, SaveGamePlace(dir_.path()));
    app.Run();
    final_screen_ = console.screen;
    EXPECT_EQ(keys_.Remaining(), 0u);
  }

  // The header line of the menu, inside the frame.
  static std::string Header(const Screen& s) {
    std::string text = s.Text(2, 2, 78);
    return text.erase(text.find_last_not_of(' ') + 1);
  }

  // The screen the user saw when the n-th key (from 0) was read.
  const Screen& When(size_t n) const { return recorder_.frames.at(n); }

  bool ShowsMenu(const Screen& s, int selected) const {
    static const char* kEntries[] = {"Show Map",  "Edit Cities",    "Edit Resources",
                                     "Edit Unit", "Edit Artifacts", "Edit New File",
                                     "Exit"};
    for (int i = 1; i <= 7; ++i) {
      const std::string entry = kEntries[i - 1];
      if (s.Text(i + 4, 30, static_cast<int>(entry.size())) != entry) return false;
      if ((s.At(i + 4, 30).colour == kHighlight) != (i == selected)) return false;
    }
    return RowText(s, 22) == "Use up or down arrow to make selection and press <enter>.";
  }

  TempDir dir_;
  testing::ScratchState state_;
  std::string saves_ = testing::SaveGameDirIn(dir_.path());
  ScriptedKeys keys_;
  HookedKeys hooked_{keys_};
  ScreenRecorder recorder_{&keys_};
  Screen final_screen_;
};

TEST_F(AppTest, PicksAFileScansItAndShowsTheMenu) {
  AddGood("GAME2");
  AddGood("GAME10");
  Run({keys::kDown, keys::kEnter, "q"});
  EXPECT_EQ(When(0).Text(2, 5, 6), "GAME10");
  EXPECT_EQ(When(0).Text(3, 5, 5), "GAME2");
  const Screen& menu = When(2);
  EXPECT_EQ(Header(menu), "Editing " + saves_ + "GAME2");
  EXPECT_TRUE(ShowsMenu(menu, 1));
  // "q" at the menu ended the program with a cleared screen.
  EXPECT_EQ(RowText(final_screen_, 1), "");
}

TEST_F(AppTest, MenuSelectionWrapsAndIgnoresOtherExtendedKeys) {
  AddGood("GAME");
  Run({keys::kEnter, keys::kUp, keys::kDown, keys::kLeft, keys::kRight, keys::kPgUp, keys::kPgDn,
       keys::kUp, keys::kEnter});
  EXPECT_TRUE(ShowsMenu(When(2), 7));
  EXPECT_TRUE(ShowsMenu(When(3), 1));
  for (size_t n = 4; n <= 7; ++n) EXPECT_TRUE(ShowsMenu(When(n), 1)) << n;
  EXPECT_TRUE(ShowsMenu(When(8), 7));  // then Enter on "Exit" ends the program
}

TEST_F(AppTest, EntriesOneToFiveReturnToTheMenuWithTheSameSelection) {
  AddGood("GAME");
  // Esc leaves "Edit Resources" on its first field.
  Run({keys::kEnter, keys::kDown, keys::kDown, keys::kEnter, keys::kEsc, keys::kEsc, keys::kEsc});
  EXPECT_TRUE(ShowsMenu(When(5), 3));
}

TEST_F(AppTest, EscAtTheMenuOffersTheOldListAgainFromItsFirstName) {
  AddGood("A");
  AddGood("B");
  hooked_.before_key[2] = [&] { AddGood("0NEW"); };  // added after the listing: not offered
  Run({keys::kDown, keys::kEnter, keys::kEsc, keys::kEsc});
  const Screen& picker = When(3);
  EXPECT_EQ(picker.Text(2, 5, 1), "A");
  EXPECT_EQ(picker.Text(3, 5, 1), "B");
  EXPECT_EQ(RowText(picker, 4), "\xBA" + std::string(78, ' ') + "\xBA");
  EXPECT_EQ(picker.At(2, 5).colour, kHighlight);
}

TEST_F(AppTest, ARejectedFileLeadsBackToThePicker) {
  auto broken = BuildStandardGame();
  broken.image.Zero(broken.layout.use_tag, 6);
  broken.image.WriteTo(saves_ + "BROKEN");
  AddGood("GOOD");
  Run({keys::kEnter, " ", keys::kDown, keys::kEnter, keys::kEsc, keys::kEsc});
  EXPECT_EQ(RowText(When(1), 22), "File does not have correct structure.");
  EXPECT_EQ(RowText(When(2), 22), "Use up, down, right, or left arrows to hilite file.");
  EXPECT_TRUE(ShowsMenu(When(4), 1));
}

TEST_F(AppTest, AFileThatVanishedSinceTheListingIsReportedByName) {
  AddGood("GONE");
  AddGood("HERE");
  hooked_.before_key[0] = [&] { std::filesystem::remove(saves_ + "GONE"); };
  Run({keys::kEnter, " ", keys::kEsc});
  platform::File file;
  const platform::Failure missing =
      platform::OpenExisting(saves_ + "GONE", platform::Access::kReadOnly, file);
  ASSERT_TRUE(missing.has_value());
  EXPECT_EQ(RowText(When(1), 22), "Could not open GONE:");
  EXPECT_EQ(RowText(When(1), 23), *missing + ".") << "the system's own reason";
  EXPECT_EQ(RowText(When(1), 24), "Press any key to continue");
  EXPECT_EQ(RowText(When(2), 23), "Press <Enter> to select or <ESC> to exit.");
}

TEST_F(AppTest, AVanishedFilesLongNameIsCutAtItsStartAndShowsUtf8ByItsLetters) {
  const std::string name = testing::Utf8(u8"É") + std::string(80, 'x') + ".SAV";
  // Named through std::filesystem, which takes the UTF-8 name as it is on
  // every platform.
  AddGood("GAME");
  std::filesystem::rename(testing::PathOf(saves_ + "GAME"), testing::PathOf(saves_ + name));
  hooked_.before_key[0] = [&] { std::filesystem::remove(testing::PathOf(saves_ + name)); };
  Run({keys::kEnter, " ", keys::kEsc});
  // The line fills the message row to its last column.
  EXPECT_EQ(RowText(When(1), 22), "Could not open \021" + std::string(59, 'x') + ".SAV:");
}

TEST_F(AppTest, EditNewFileListsAgainAndAnEmptyDirectoryKeepsTheOpenFile) {
  AddGood("FIRST");
  hooked_.before_key[2] = [&] { AddGood("SECOND"); };
  // SECOND, open by then, is moved out rather than removed: Windows lists a
  // removed file until its last handle is closed.
  hooked_.before_key[6] = [&] {
    std::filesystem::remove(saves_ + "FIRST");
    std::filesystem::rename(saves_ + "SECOND", dir_.Path("SECOND"));
  };
  // Open FIRST, "Edit New File" (Up twice), pick SECOND, "Edit New File" again
  // on an emptied directory, acknowledge, then end with a plain key.
  Run({keys::kEnter, keys::kUp, keys::kUp, keys::kEnter, keys::kDown, keys::kEnter, keys::kUp,
       keys::kUp, keys::kEnter, " ", "x"});
  // keys 4-5: the new listing offers SECOND
  EXPECT_EQ(When(4).Text(3, 5, 6), "SECOND");
  EXPECT_EQ(RowText(When(9), 22), "    I could find no files in " + saves_);
  EXPECT_EQ(RowText(When(9), 23), "    Press any key to continue");
  EXPECT_TRUE(ShowsMenu(When(10), 1));
  EXPECT_EQ(Header(When(10)), "Editing " + saves_ + "SECOND");
}

TEST_F(AppTest, WithNoSavedGameAtAllTheMenuRunsWithoutAFile) {
  Run({" ", keys::kEnter, " ", keys::kEsc, keys::kEnter, keys::kEsc});
  EXPECT_EQ(RowText(When(0), 22), "    I could find no files in " + saves_);
  EXPECT_EQ(Header(When(1)), "Editing");
  EXPECT_TRUE(ShowsMenu(When(1), 1));
  EXPECT_EQ(RowText(When(2), 22), "No saved game is open.");
  EXPECT_EQ(RowText(When(2), 23), "Press any key to continue");
  EXPECT_TRUE(ShowsMenu(When(3), 1));
  EXPECT_EQ(RowText(When(4), 22), "Use up, down, right, or left arrows to hilite file.");
}

TEST_F(AppTest, AQuitRequestEndsTheProgramLikeExit) {
  AddGood("GAME");
  hooked_.quit_at_end = true;
  Run({keys::kEnter});
  EXPECT_TRUE(ShowsMenu(When(1), 1));
  EXPECT_EQ(RowText(final_screen_, 1), "");
  EXPECT_EQ(RowText(final_screen_, 22), "");
}

// Another program (the game) writes the saved game while the editor has it
// open: each editor shows the file as it is now, and no commit lands on it.
TEST_F(AppTest, AGameSavingBesideTheEditorIsSeenAndNeverWrittenOver) {
  const auto game = BuildStandardGame();
  game.image.WriteTo(saves_ + "GAME1");
  const size_t gold = game.layout.resource_name - 103 + 2 * 12;
  const auto put_gold = [&](uint16_t value) {
    std::fstream file(saves_ + "GAME1", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(gold));
    const char bytes[] = {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    file.write(bytes, 2);
  };
  // Keys: open, Edit Resources, Esc; Edit Resources again, a new Ale, Enter, Y.
  hooked_.before_key[5] = [&] { put_gold(777); };
  Run({keys::kEnter, keys::kDown, keys::kDown, keys::kEnter, keys::kEsc, keys::kEnter, "5",
       keys::kEnter, "Y", " ", keys::kEsc, keys::kEsc});
  const Screen& again = When(6);
  EXPECT_EQ(again.Text(7, 45, 5), "  777") << "the counters are read afresh";
  EXPECT_EQ(RowText(When(9), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
  std::string expected(game.image.bytes().begin(), game.image.bytes().end());
  expected[gold] = static_cast<char>(777 & 0xFF);
  expected[gold + 1] = static_cast<char>(777 >> 8);
  EXPECT_EQ(ReadFileBytes(saves_ + "GAME1"), expected) << "the game's save stays as it was";
}

// A fast typist's run: at the list Enter, while GAME1 is scanned the way to
// Edit Resources, after the scan its Enter, a new Ale, the Enter that asks
// to save and a "Y" typed ahead of the question; then the answer, once the
// question shows. Keys typed ahead are kept in order, but none answers a
// question that leads to a write.
class TypeAheadTest : public AppTest {
 protected:
  void SaveWithAnswer(const Key& answer) {
    game_.image.WriteTo(saves_ + "GAME1");
    keys_.Add(keys::kEnter);
    keys_.TypeDuringWork({keys::kDown, keys::kDown});
    keys_.Add(keys::kEnter);
    keys_.TypeAhead({"5", keys::kEnter, "Y"});
    keys_.Add(answer);
    keys_.Add("q");
    Run({});
    EXPECT_EQ(keys_.Discarded(), 1u) << "the Y typed ahead of the question";
    EXPECT_EQ(RowText(When(6), 22), "Do you want to save changes? (Y/N)");
    EXPECT_TRUE(ShowsMenu(When(7), 3));
  }
  std::string Original() const { return {game_.image.bytes().begin(), game_.image.bytes().end()}; }

  const testing::StandardGame game_ = BuildStandardGame();
};

TEST_F(TypeAheadTest, AKeyTypedAheadOfASaveQuestionNeverAnswersIt) {
  SaveWithAnswer("n");
  EXPECT_EQ(ReadFileBytes(saves_ + "GAME1"), Original());
}

TEST_F(TypeAheadTest, TheKeyTypedOnceTheQuestionShowsAnswersIt) {
  SaveWithAnswer("y");
  EXPECT_NE(ReadFileBytes(saves_ + "GAME1"), Original());
}

// A journal left by an earlier run: undone when it fits the file, kept
// aside when the game saved since, and never touched while another sgedit
// holds the saved game.
TEST_F(AppTest, AJournalFromAnEarlierRunIsUndoneOrKeptAsideAndTheOpenSaysSo) {
  const auto game = BuildStandardGame();
  const std::string path = saves_ + "GAME1";
  const std::string original(game.image.bytes().begin(), game.image.bytes().end());
  const auto leave_cut_short_commit = [&](char game_save) {
    testing::WriteFileBytes(path, original);
    SaveGame save_game;
    ASSERT_EQ(save_game.OpenSaveGame(path), std::nullopt);
    uint64_t digest = 0;
    ASSERT_EQ(DigestOfFile(SystemFileIo(), save_game.File(), save_game.SaveGameLength(), digest),
              std::nullopt);
    std::string changed = original;
    changed[8] = 'Z';  // the commit's first byte landed, its second did not
    if (game_save != 0) changed[9] = game_save;
    {
      std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
      file.write(changed.data(), static_cast<std::streamsize>(changed.size()));
    }
    const auto& s = save_game.OpenedStatus();
    const Journal journal{
        path,
        s.device,
        s.file_id,
        s.born_ns,
        s.length,
        digest,
        {{8, static_cast<uint8_t>(original[8]), 'Z'},
         {10, static_cast<uint8_t>(original[10]), static_cast<uint8_t>(original[10] ^ 0x55)}}};
    std::filesystem::create_directories(state_.store.JournalDir().Full());
    const std::vector<uint8_t> bytes = EncodeJournal(journal);
    testing::WriteFileBytes(state_.store.JournalPath(s).Full(),
                            std::string(bytes.begin(), bytes.end()));
  };

  leave_cut_short_commit(0);
  Run({keys::kEnter, " ", "q"});
  EXPECT_EQ(RowText(When(1), 22), "An unfinished change from an earlier run was undone.");
  EXPECT_TRUE(ShowsMenu(When(2), 1));
  EXPECT_EQ(ReadFileBytes(path), original);

  recorder_.frames.clear();
  leave_cut_short_commit('!');
  const std::string saved_since = ReadFileBytes(path);
  Run({keys::kEnter, " ", " ", "q"});
  EXPECT_EQ(RowText(When(1), 22),
            "An unfinished change from an earlier run was found, but the saved game has");
  EXPECT_EQ(RowText(When(1), 23), "changed since; it was left as it is.");
  EXPECT_EQ(RowText(When(2), 22).rfind("Journal kept as ", 0), 0u) << RowText(When(2), 22);
  EXPECT_EQ(RowText(When(2), 23), "There is no backup of this saved game.");
  EXPECT_EQ(RowText(When(2), 24),
            "sgedit --backups FILE lists the backups; sgedit --restore puts one back.");
  EXPECT_TRUE(ShowsMenu(When(3), 1));
  EXPECT_EQ(ReadFileBytes(path), saved_since);

  recorder_.frames.clear();
  leave_cut_short_commit(0);
  SaveGame held_file;
  ASSERT_EQ(held_file.OpenSaveGame(path), std::nullopt);
  const DoorResult held = EnterByIdentity(SystemFileIo(), state_.store, held_file.OpenedStatus());
  ASSERT_TRUE(held.lock);
  const std::string mid_commit = ReadFileBytes(path);
  Run({keys::kEnter, " ", keys::kEsc});
  EXPECT_EQ(RowText(When(1), 22),
            "Another sgedit is changing this saved game; try again in a moment.");
  EXPECT_EQ(RowText(When(2), 23), "Press <Enter> to select or <ESC> to exit.");
  EXPECT_EQ(ReadFileBytes(path), mid_commit);

  // The game then puts a new file in that one's place: the journal fits
  // no file, and is named at the open.
  recorder_.frames.clear();
  const std::string journal = state_.store.JournalPath(held_file.OpenedStatus()).Full();
  held_file.CloseSaveGame();  // Windows renames nothing over an open file
  testing::WriteFileBytes(path + ".new", original);
  std::filesystem::rename(path + ".new", path);
  Run({keys::kEnter, " ", "q"});
  EXPECT_EQ(RowText(When(1), 22),
            "An unfinished change from an earlier run was made to another file of this");
  EXPECT_EQ(RowText(When(1), 23), "name, which is no longer there; its journal was left as it is:");
  EXPECT_EQ(RowText(When(1), 24), PathLine("", journal, Screen::kColumns));
  EXPECT_TRUE(ShowsMenu(When(2), 1));
  EXPECT_TRUE(std::filesystem::exists(journal));
}

}  // namespace
}  // namespace sgedit
