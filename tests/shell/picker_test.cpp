// SPDX-License-Identifier: MIT

#include "shell/picker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::MakeDirectory;
using testing::RowText;
using testing::ScriptedConsole;
using testing::TempDir;

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int k = 1; k <= count; ++k) names.push_back("SAVE" + std::to_string(100 + k));
  return names;
}

// The name picked after the keys and a final Enter.
std::string PickAfter(const std::vector<std::string>& names, std::vector<Key> moves) {
  ScriptedConsole t;
  for (const Key& key : moves) t.keys.Add(key);
  t.keys.Add(keys::kEnter);
  const auto picked = PickSaveGame(t.console, names);
  return picked.value_or("<none>");
}

std::vector<Key> Repeat(const Key& key, int times) { return std::vector<Key>(times, key); }

std::vector<Key> Then(std::vector<Key> keys, const Key& key) {
  keys.push_back(key);
  return keys;
}

TEST(PickerTest, ArrowsMoveAndWrapOverTwoColumns) {
  const auto names = Names(20);
  const struct {
    std::vector<Key> keys;
    int expected;
  } cases[] = {
      {{}, 1},
      {{keys::kRight}, 19},
      {Then(Repeat(keys::kDown, 4), keys::kRight), 20},  // from 5: past the end stops on the last
      {{keys::kUp, keys::kLeft}, 2},                     // from 20
      {Then(Repeat(keys::kDown, 9), keys::kLeft), 1},    // from 10: before the start stops on 1
      {{keys::kUp}, 20},
      {{keys::kUp, keys::kDown}, 1},
      {{keys::kLeft}, 1},
      {{keys::kRight, keys::kRight}, 20},
      {{"a", "7", " ", keys::kPgUp, keys::kPgDn, keys::Extended(71), keys::kDown}, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PickAfter(names, c.keys), names[c.expected - 1]) << "expected name " << c.expected;
  }
}

TEST(PickerTest, WithOneNameEveryArrowKeepsIt) {
  EXPECT_EQ(PickAfter({"ONLY"}, {keys::kUp, keys::kDown, keys::kLeft, keys::kRight}), "ONLY");
}

TEST(PickerTest, DrawsTwoColumnsAndHighlightsExactlyTheCurrentName) {
  const auto names = Names(36);
  ScriptedConsole t;
  t.keys = {keys::kDown, keys::kEsc};
  EXPECT_EQ(PickSaveGame(t.console, names), std::nullopt);
  const Screen& s = t.screen();
  EXPECT_EQ(s.Text(2, 5, 7), "SAVE101");
  EXPECT_EQ(s.Text(19, 5, 7), "SAVE118");
  EXPECT_EQ(s.Text(2, 46, 7), "SAVE119");
  EXPECT_EQ(s.Text(19, 46, 7), "SAVE136");
  EXPECT_EQ(RowText(s, 22), "Use up, down, right, or left arrows to hilite file.");
  EXPECT_EQ(RowText(s, 23), "Press <Enter> to select or <ESC> to exit.");
  const Colour highlight{11, 0};
  EXPECT_NE(s.At(2, 5).colour, highlight);
  EXPECT_EQ(s.At(3, 5).colour, highlight);
  EXPECT_EQ(s.At(3, 11).colour, highlight);
  EXPECT_NE(s.At(3, 12).colour, highlight);  // the highlight covers the name only
}

TEST(PickerTest, LongNamesAreCutInsideTheirColumnAndUtf8NamesShowTheirLetters) {
  std::vector<std::string> names = Names(36);
  const std::string long_name(60, 'L');
  const std::u8string_view utf8 = u8"Ünïcode.SAV";
  const std::string utf8_name(utf8.begin(), utf8.end());
  names[0] = long_name;   // the first column
  names[1] = utf8_name;   // below it
  names[18] = long_name;  // the second column, beside the first
  ScriptedConsole t;
  t.keys = {keys::kDown, keys::kEnter};
  // Shown by its glyphs, the name is still picked by its bytes.
  EXPECT_EQ(PickSaveGame(t.console, names), utf8_name);
  const Screen& s = t.Shown(1);
  // The first column keeps a blank before the second; the second ends inside
  // the frame.
  EXPECT_EQ(s.Text(2, 5, 42), std::string(39, 'L') + "\020 L");
  EXPECT_EQ(s.Text(2, 46, 35), std::string(33, 'L') + "\020\272");
  EXPECT_EQ(s.Text(3, 5, 12), "\232n\213code.SAV ");
  // The highlight covers what is shown of the name.
  EXPECT_EQ(s.At(3, 15).colour, s.Highlight());
  EXPECT_NE(s.At(3, 16).colour, s.Highlight());
}

TEST(PickerTest, SaysHowManyMoreFilesThereAreOnRow24) {
  const struct {
    int unlisted;
    std::string row;
  } cases[] = {{0, ""}, {4, "4 more files are not listed."}, {1, "1 more files are not listed."}};
  for (const auto& c : cases) {
    ScriptedConsole t;
    t.keys = {keys::kEsc};
    EXPECT_EQ(PickSaveGame(t.console, Names(36), c.unlisted), std::nullopt);
    EXPECT_EQ(RowText(t.screen(), 24), c.row);
    EXPECT_EQ(RowText(t.screen(), 23), "Press <Enter> to select or <ESC> to exit.");
  }
}

TEST(PickerTest, AnEmptyListIgnoresEnterButNotEsc) {
  ScriptedConsole t;
  t.keys = {keys::kEnter, keys::kDown, keys::kEsc};
  EXPECT_EQ(PickSaveGame(t.console, {}), std::nullopt);
}

TEST(PickerTest, SortsNamesInByteOrder) {
  std::vector<std::string> names = {"SAVE2", "SAVE10", "save1", "SAVE", "\xE9t\xE9", "SAVE 3"};
  SortFileNames(names);
  EXPECT_EQ(names,
            (std::vector<std::string>{"SAVE", "SAVE 3", "SAVE10", "SAVE2", "save1", "\xE9t\xE9"}));
}

class ListSaveGamesTest : public ::testing::Test {
 protected:
  void Touch(const std::string& path) { std::ofstream(path) << "x"; }

  std::string In(const std::string& name) const { return dir_.Path(name); }
  ListingOutcome List(SaveGameListing& listing) const {
    return ListSaveGames(SystemFileIo(), SaveGamePlace(dir_.path()), listing);
  }

  TempDir dir_;
};

TEST_F(ListSaveGamesTest, ListsOnlyVisibleRegularFiles) {
  const std::string saves = dir_.Path("SAVEGAME");
  MakeDirectory(saves);
  Touch(saves + "/GAME1");
  Touch(saves + "/.hidden");
  MakeDirectory(saves + "/SUBDIR");

  SaveGameListing listing;
  ASSERT_TRUE(List(listing).found);
  EXPECT_EQ(listing.FileNames, (std::vector<std::string>{"GAME1"}));
  EXPECT_EQ(listing.SaveGameDir, testing::SaveGameDirIn(dir_.path()));
}

TEST_F(ListSaveGamesTest, ListsTheFirst36FilesInByteOrderAndCountsTheOthers) {
  MakeDirectory(In("SAVEGAME"));
  for (int k = 1; k <= 40; ++k) Touch(In("SAVEGAME/SAVE" + std::to_string(k)));
  SaveGameListing listing;
  ASSERT_TRUE(List(listing).found);
  // SAVE1, SAVE10 to SAVE19, SAVE2, ... SAVE4, SAVE40, SAVE5: SAVE6 to SAVE9
  // are the four left out, whatever order the file system keeps.
  std::vector<std::string> expected;
  for (int tens = 1; tens <= 4; ++tens) {
    expected.push_back("SAVE" + std::to_string(tens));
    for (int k = tens * 10; k < std::min(tens * 10 + 10, 41); ++k) {
      expected.push_back("SAVE" + std::to_string(k));
    }
  }
  expected.push_back("SAVE5");
  EXPECT_EQ(listing.FileNames, expected);
  EXPECT_EQ(listing.UnlistedCount, 4);

  // Fewer files leave none out.
  for (int k = 1; k <= 4; ++k) std::filesystem::remove(In("SAVEGAME/SAVE" + std::to_string(k)));
  ASSERT_TRUE(List(listing).found);
  EXPECT_EQ(listing.FileNames.size(), 36u);
  EXPECT_EQ(listing.UnlistedCount, 0);
}

TEST_F(ListSaveGamesTest, FindsTheDirectoryIgnoringCaseWhenNoExactNameExists) {
  MakeDirectory(In("SaveGame"));
  Touch(In("SaveGame/MIXED"));
  SaveGameListing listing;
  ASSERT_TRUE(List(listing).found);
  EXPECT_EQ(listing.FileNames, std::vector<std::string>{"MIXED"});
  // A file system that ignores case itself (Windows, macOS) finds it by the
  // exact name and cannot hold a second directory of the same letters.
  if (std::filesystem::exists(In("SAVEGAME"))) return;
  EXPECT_TRUE(listing.SaveGameDir.ends_with(std::string("SaveGame") + platform::kPathSeparator));

  MakeDirectory(In("SAVEGAME"));
  Touch(In("SAVEGAME/EXACT"));
  ASSERT_TRUE(List(listing).found);
  EXPECT_EQ(listing.FileNames, std::vector<std::string>{"EXACT"});
}

TEST_F(ListSaveGamesTest, AmongSpellingsOfTheNameOneThatHoldsSavedGamesWins) {
  MakeDirectory(In("SaveGame"));
  if (std::filesystem::exists(In("savegame"))) return;  // one directory by any spelling
  MakeDirectory(In("savegame"));
  Touch(In("savegame/GAME1"));
  SaveGameListing listing;
  ASSERT_TRUE(List(listing).found) << "the empty SaveGame comes first in byte order";
  EXPECT_EQ(listing.FileNames, std::vector<std::string>{"GAME1"});
  EXPECT_TRUE(listing.SaveGameDir.ends_with(std::string("savegame") + platform::kPathSeparator));
  // The picker says which it lists.
  ScriptedConsole t;
  t.keys.Add(keys::kEsc);
  PickSaveGame(t.console, listing.FileNames, listing.UnlistedCount, SaveGameDirNote(listing));
  const std::string note = "Listing savegame, one of 2 directories named SAVEGAME in some case.";
  EXPECT_EQ(t.screen().Text(20, 5, static_cast<int>(note.size())), note);
  // One directory alone needs no note.
  std::filesystem::remove(In("SaveGame"));
  ASSERT_TRUE(List(listing).found);
  EXPECT_EQ(SaveGameDirNote(listing), "");
}

TEST_F(ListSaveGamesTest, ANamedSaveGameDirectoryIsListedWhereTheLookupWouldChooseAnother) {
  MakeDirectory(In("SaveGame"));
  Touch(In("SaveGame/NAMED"));
  SaveGameListing listing;
  const SaveGamePlace named(dir_.path(), "SaveGame");
  if (!std::filesystem::exists(In("SAVEGAME"))) {
    MakeDirectory(In("SAVEGAME"));
    Touch(In("SAVEGAME/EXACT"));
  }
  ASSERT_TRUE(ListSaveGames(SystemFileIo(), named, listing).found);
  EXPECT_EQ(listing.FileNames, std::vector<std::string>{"NAMED"});
  EXPECT_TRUE(listing.SaveGameDir.ends_with(std::string("SaveGame") + platform::kPathSeparator));
  EXPECT_EQ(SaveGameDirNote(listing), "");
}

TEST_F(ListSaveGamesTest, AnEmptyOrMissingDirectoryKeepsThePreviousNames) {
  SaveGameListing listing;
  listing.FileNames = {"OLD"};
  listing.UnlistedCount = 3;
  // No directory, a file in its place, and an empty one: none of them a failure.
  const std::function<void()> steps[] = {
      [] {},
      [this] { Touch(In("SAVEGAME")); },
      [this] {
        std::filesystem::remove(In("SAVEGAME"));
        MakeDirectory(In("SAVEGAME"));
      },
  };
  for (const auto& step : steps) {
    step();
    const ListingOutcome outcome = List(listing);
    EXPECT_FALSE(outcome.found);
    EXPECT_EQ(outcome.failure, std::nullopt);
    EXPECT_EQ(listing.FileNames, std::vector<std::string>{"OLD"});
    EXPECT_EQ(listing.UnlistedCount, 3);
    EXPECT_TRUE(listing.SaveGameDir.ends_with(std::string("SAVEGAME") + platform::kPathSeparator));
  }
}

}  // namespace
}  // namespace sgedit
