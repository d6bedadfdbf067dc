// SPDX-License-Identifier: MIT

#include "editors/city/city_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "savegame/layout.h"
#include "testing/editor_fixture.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;

using testing::kHighlight;
// Faiths are numbered from 1 here, as in the position tables of LocatedRecords. The builder's list
// of city markers and the faith byte of a city record count from 0, hence the "- 1" wherever a
// test uses those.
constexpr int kLife = 1;
constexpr int kDeath = 2;

// The follower byte of grid row j (2 Market to 5 Magistrate).
int32_t FollowerByte(int j) { return CityFollowerOffset(j - 2); }

// Keeps every screen as it was shown before a key was read.
using Field = std::pair<int, int>;  // (column, row) of the grid

// The grid fields shown highlighted: exactly the one being edited.
std::vector<Field> HighlightedFields(const Screen& s) {
  // Grid row r is shown on screen row r + 11. Columns 24, 40 and 74 are the last cells of the
  // three value columns, so each is part of its field however short the value is.
  std::vector<Field> found;
  for (int row = 1; row <= 5; ++row) {
    if (s.At(row + 11, 24).colour == kHighlight) found.emplace_back(1, row);
    if (s.At(row + 11, 40).colour == kHighlight) found.emplace_back(2, row);
    if (s.At(row + 11, 74).colour == kHighlight) found.emplace_back(3, row);
  }
  return found;
}

// The keys that lead from the first field to (column, row).
std::vector<Key> GoTo(Field field) {
  // Goes right before it goes down, because row 1 exists in all three columns. Down first would
  // fail: the first column has four rows, so row 5 can only be reached in the third. The keys
  // count from field (1, 1), where an edit starts.
  std::vector<Key> path(field.first - 1, keys::kRight);
  path.insert(path.end(), field.second - 1, keys::kDown);
  return path;
}

// An empty text gives no keys, which the limit cases use to leave a stored value untouched.
std::vector<Key> Typed(std::string_view text) {
  std::vector<Key> typed;
  for (char c : text) typed.push_back(Key(1, c));
  return typed;
}

// Lets a script be put together from movement, typed values and single keys, in the order they are
// to be pressed.
std::vector<Key> Join(std::initializer_list<std::vector<Key>> parts) {
  std::vector<Key> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

// Reads a word with its low byte first. Without the casts a byte above 0x7F would be sign-extended
// where char is signed and would spoil the high half. The result is unsigned, so a stored -1 reads
// as 65535.
uint16_t Word(const std::string& bytes, int32_t pos) {
  return static_cast<uint8_t>(bytes[pos]) | static_cast<uint8_t>(bytes[pos + 1]) << 8;
}

// The counterpart of Word: 12345 is 0x3039, so 0x39 goes to pos and 0x30 to pos + 1.
void PutWord(std::string& bytes, int32_t pos, uint16_t value) {
  bytes[pos] = static_cast<char>(value & 0xFF);
  bytes[pos + 1] = static_cast<char>(value >> 8);
}

class CityEditorTest : public ::testing::Test, protected testing::EditorFixture {
 protected:
  void SetUp() override { OpenScanned(testing::BuildStandardGame().image); }

  // Runs the editor on the keys; all of them must be used, and the editor
  // must return on them: one still waiting for a key fails the test with the
  // message rows it shows, and the test goes on to say what else went wrong.
  void Edit(const std::vector<Key>& keys) {
    // The frames are cleared before each run, so frames() holds the screens of the latest call
    // only, one for each key read, and its last element is the screen shown when the last key was
    // read.
    for (const Key& key : keys) t_.keys.Add(key);
    t_.recorder.frames.clear();
    try {
      outcome_ = EditCities(t_.console, session_);
    } catch (const std::runtime_error& e) {
      ADD_FAILURE() << e.what() << ", showing:\n" << ::testing::PrintToString(t_.MessageRows());
    }
    EXPECT_EQ(t_.keys.Remaining(), 0u);
  }

  const Screen& screen() const { return t_.console.screen; }
  const std::vector<Screen>& frames() const { return t_.recorder.frames; }

  // The file as saving without any change leaves it: the level of building 4
  // of every listed faith now holds its thieves' guild level.
  std::string WithCopies(const std::set<int>& faiths) const {
    // Starts from the file as opened and touches only the faiths named. A faith that the editor
    // skips must be left out, because its copy is not written either.
    std::string bytes = original_;
    for (int f : faiths) {
      bytes[records_.BuildingLevelPos[4][f]] = bytes[records_.BuildingLevelPos[2][f]];
    }
    return bytes;
  }
  std::string WithCopies() const { return WithCopies({1, 2, 3, 4, 5, 6, 7, 8}); }

  // The stored value of a grid field of a faith.
  int32_t Stored(const std::string& bytes, Field field, int f) const {
    // Maps a field to the place where it is stored. Row 4 of the first column is the city's own
    // level and lies in the city record, while rows 1 to 3 are building levels. In the third
    // column row 1 is a word and the rows below are single bytes. Words come back unsigned.
    const auto [column, row] = field;
    const int32_t city = records_.CityPos[f];
    if (column == 1) {
      return static_cast<uint8_t>(
          bytes[row == 4 ? city + kCityLevelOffset : records_.BuildingLevelPos[row][f]]);
    }
    if (column == 2) return Word(bytes, records_.TrainingPos[row][f]);
    if (row == 1) return Word(bytes, city + kCityUnassignedOffset);
    return static_cast<uint8_t>(bytes[city + FollowerByte(row)]);
  }

  EditOutcome outcome_ = EditOutcome::kFailed;
};

// A single Esc gives a single frame, the entry screen. The texts are compared with their leading
// blanks, so a value must be right-aligned as well as correct; blank entries such as row 16 under
// Level show that the column has no field there.
TEST_F(CityEditorTest, ShowsTheLabelledGridOfTheFirstFaith) {
  Edit({keys::kEsc});
  const struct {
    int row;
    int column;
    std::string text;
  } expected[] = {
      {3, 2, "Editing file - " + path_},
      {4, 2, "Editing - Life          "},
      {5, 2, "City Name - Silverwood          "},
      {10, 20, "Level"},
      {10, 33, "Training"},
      {10, 66, "Followers"},
      {12, 5, "Barracks"},
      {13, 5, "Thieves Gulid"},
      {14, 5, "Mage Tower"},
      {15, 5, "City"},
      {12, 52, "Unassigned"},
      {13, 52, "Market"},
      {14, 52, "Temple"},
      {15, 52, "Tavern"},
      {16, 52, "Magistrate"},
      // The values: levels end in column 24, training in 40, followers in 74.
      {12, 23, " 0"},
      {13, 23, " 1"},
      {14, 23, " 3"},
      {15, 23, " 1"},
      {16, 23, "  "},
      {12, 35, "  1148"},
      {13, 35, "  1185"},
      {14, 35, "  1259"},
      {15, 35, "      "},
      {12, 71, " 100"},
      {13, 73, " 0"},
      {14, 73, " 2"},
      {15, 73, " 3"},
      {16, 73, " 1"},
      {22, 1, "Use <PgUp> and <PgDn> to select faith."},
      {23, 1, "Use arrow keys to select field."},
      {24, 1, "Press <ESC> to exit or <S> to save."},
  };
  ASSERT_EQ(frames().size(), 1u);
  for (const auto& e : expected) {
    EXPECT_EQ(frames()[0].Text(e.row, e.column, static_cast<int>(e.text.size())), e.text)
        << "row " << e.row << ", column " << e.column;
  }
  EXPECT_EQ(HighlightedFields(frames()[0]), (std::vector<Field>{{1, 1}}));
  // Leaving with Esc is its own outcome and leaves the file byte for byte as it was, without the
  // thieves' guild copy that a save makes.
  EXPECT_EQ(outcome_, EditOutcome::kLeft);
  EXPECT_EQ(ReadFileBytes(path_), original_);
}

// The columns have four, three and five rows. Up and Down wrap within a column. Left and Right
// wrap round the columns and keep the row where it exists, otherwise they go to the last row of
// the new column: from (3, 5) Right leads to (1, 4) and Left to (2, 3).
TEST_F(CityEditorTest, ArrowsMoveOverTheGridAndWrap) {
  const struct {
    Field start;
    Key key;
    Field expected;
  } cases[] = {
      {{1, 1}, keys::kUp, {1, 4}},    {{1, 4}, keys::kDown, {1, 1}},
      {{1, 2}, keys::kDown, {1, 3}},  {{2, 1}, keys::kUp, {2, 3}},
      {{2, 3}, keys::kDown, {2, 1}},  {{3, 1}, keys::kUp, {3, 5}},
      {{3, 5}, keys::kDown, {3, 1}},  {{3, 5}, keys::kRight, {1, 4}},
      {{1, 4}, keys::kRight, {2, 3}}, {{2, 3}, keys::kRight, {3, 3}},
      {{1, 1}, keys::kLeft, {3, 1}},  {{1, 4}, keys::kLeft, {3, 4}},
      {{3, 5}, keys::kLeft, {2, 3}},  {{3, 4}, keys::kLeft, {2, 3}},
      {{2, 2}, keys::kLeft, {1, 2}},
  };
  for (const auto& c : cases) {
    // Every run starts at the first field again. The last frame is the one shown when Esc is read,
    // so it holds the result of the key under test.
    Edit(Join({GoTo(c.start), {c.key, keys::kEsc}}));
    EXPECT_EQ(HighlightedFields(frames().back()), std::vector<Field>{c.expected})
        << "from (" << c.start.first << ", " << c.start.second << ")";
  }
}

// PgUp from Life, the first faith, wraps to Air, the last; two PgDn then lead over Life to Death.
// The highlight has to stay on (3, 5) on all three pages.
TEST_F(CityEditorTest, PagingWrapsRoundTheFaithsAndKeepsTheField) {
  Edit(Join({GoTo({3, 5}), {keys::kPgUp, keys::kPgDn, keys::kPgDn, keys::kEsc}}));
  const auto& shown = frames();
  ASSERT_GE(shown.size(), 4u);
  // Counted from the end, so that the number of keys used to reach the field does not matter: the
  // last frame is the one shown before Esc, and the two before it belong to the earlier pages.
  const struct {
    size_t from_end;
    std::string faith;
    std::string city;
  } expected[] = {{3, "Air", "Skyreach"}, {2, "Life", "Silverwood"}, {1, "Death", "Gloomhold"}};
  for (const auto& e : expected) {
    const Screen& s = shown[shown.size() - e.from_end];
    EXPECT_EQ(s.Text(4, 2, 11 + static_cast<int>(e.faith.size())), "Editing - " + e.faith + " ");
    EXPECT_EQ(s.Text(5, 2, 12 + static_cast<int>(e.city.size())), "City Name - " + e.city);
    EXPECT_EQ(HighlightedFields(s), (std::vector<Field>{{3, 5}}));
  }
  // Air's Magistrate holds 1 + 7 % 4.
  EXPECT_EQ(shown[shown.size() - 3].Text(16, 73, 2), " 4");
}

TEST_F(CityEditorTest, ATwentyCharacterNameIsShownWholeAndFullyReplaced) {
  testing::StandardGame game = testing::BuildStandardGame();
  const size_t life_city = game.layout.city_markers[kLife - 1];
  game.image.PutText(life_city + 4, "ABCDEFGHIJKLMNOPQRST");
  game.image.PutByte(life_city + 24, 'X');  // no zero byte ends the name
  OpenScanned(game.image);
  Edit({keys::kPgDn, keys::kPgUp, keys::kEsc});
  ASSERT_EQ(frames().size(), 3u);
  EXPECT_EQ(frames()[0].Text(5, 2, 43), "City Name - ABCDEFGHIJKLMNOPQRST" + std::string(11, ' '));
  // Eleven letters shorter: not one of the longer name's letters stays.
  EXPECT_EQ(frames()[1].Text(5, 2, 43), "City Name - Gloomhold" + std::string(22, ' '));
  EXPECT_EQ(frames()[2].Text(5, 2, 43), frames()[0].Text(5, 2, 43));
}

TEST_F(CityEditorTest, ShorterValuesFullyReplaceTheLongerOnesOfTheFaithBefore) {
  // Life's values as wide as their fields can show, Death's shorter; every
  // cell the longer value took is blank on Death's page. (The field being
  // edited, Life's barracks level, would hold a stored level above 3 to its
  // limit, so the wide level is the mage tower's.)
  const struct {
    const char* what;
    int place;  // of Life's field, in places below
    bool word;
    uint16_t life_value;
    int row;
    int first_column;
    std::string life_text;
    std::string death_text;
  } cases[] = {
      {"mage tower level", 0, false, 100, 14, 21, " 100", "   3"},
      {"mage tower level", 0, false, 255, 14, 21, " 255", "   3"},
      {"barracks training", 1, true, 32000, 12, 35, " 32000", "  1444"},
      {"barracks training", 1, true, 0xD8F0, 12, 35, "-10000", "  1444"},
      {"barracks training", 1, true, 0x8000, 12, 35, "-32768", "  1444"},
      {"unassigned", 2, true, 999, 12, 69, "   999", "   110"},
      {"unassigned", 2, true, 1000, 12, 69, "  1000", "   110"},
      {"unassigned", 2, true, 0x8000, 12, 69, "-32768", "   110"},
      {"magistrate", 3, false, 255, 16, 71, " 255", "   2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.what << " " << c.life_value);
    testing::StandardGame game = testing::BuildStandardGame();
    const size_t life_barracks = game.layout.building_markers[4];
    const size_t life_city = game.layout.city_markers[kLife - 1];
    const size_t life_mage_tower = game.layout.building_markers[7];
    const size_t places[] = {life_mage_tower + 20, life_barracks + 81,
                             life_city + kCityUnassignedOffset, life_city + FollowerByte(5)};
    if (c.word) {
      game.image.PutWord(places[c.place], c.life_value);
    } else {
      game.image.PutByte(places[c.place], static_cast<uint8_t>(c.life_value));
    }
    OpenScanned(game.image);
    Edit({keys::kPgDn, keys::kEsc});
    ASSERT_EQ(frames().size(), 2u);
    const int width = static_cast<int>(c.life_text.size());
    EXPECT_EQ(frames()[0].Text(c.row, c.first_column, width), c.life_text);
    EXPECT_EQ(frames()[1].Text(c.row, c.first_column, width), c.death_text);
  }
}

TEST_F(CityEditorTest, FieldsHoldTheirLimits) {
  const struct {
    Field field;
    uint8_t city_level;
    std::string typed;
    int32_t expected;
    uint16_t unassigned = 100;
    uint8_t market = 0;
  } cases[] = {
      {{1, 1}, 1, "3", 3},
      {{1, 1}, 1, "7", 3},
      {{1, 3}, 1, "0", 0},
      {{1, 4}, 1, "0", 1},
      {{1, 4}, 1, "9", 3},
      {{2, 1}, 1, "40000", 32000},
      {{2, 3}, 1, "0", 0},
      {{3, 1}, 1, "999", 999},
      {{3, 1}, 1, "", 999, 1500},
      {{3, 2}, 1, "9", 8},
      {{3, 2}, 1, "8", 8},
      {{3, 3}, 2, "17", 16},
      {{3, 4}, 3, "33", 32},
      {{3, 5}, 3, "32", 32},
      {{3, 2}, 0, "9", 8},
      {{3, 2}, 5, "", 128, 100, 255},
      // From a stored level of 6 on, a follower byte's 255 is the limit.
      {{3, 2}, 6, "99", 99},
      {{3, 2}, 6, "", 255, 100, 255},
      {{3, 2}, 29, "", 255, 100, 255},
      {{3, 2}, 30, "", 255, 100, 255},
      {{3, 2}, 255, "", 255, 100, 255},
  };
  for (const auto& c : cases) {
    testing::StandardGame game = testing::BuildStandardGame();
    const size_t life_city = game.layout.city_markers[kLife - 1];
    game.image.PutByte(life_city + kCityLevelOffset, c.city_level);
    game.image.PutWord(life_city + kCityUnassignedOffset, c.unassigned);
    game.image.PutByte(life_city + FollowerByte(2), c.market);
    OpenScanned(game.image);
    // A held value needs a second Enter; otherwise the save question ignores it.
    Edit(Join({GoTo(c.field), Typed(c.typed), {keys::kEnter, keys::kEnter, "Y"}}));
    EXPECT_EQ(Stored(ReadFileBytes(path_), c.field, kLife), c.expected)
        << "field (" << c.field.first << ", " << c.field.second << ") level " << int{c.city_level}
        << " typed '" << c.typed << "'";
  }
}

TEST_F(CityEditorTest, ANewCityLevelLowersTheGovernedCountsOfItsFaithOnly) {
  const struct {
    std::string level;
    std::array<int32_t, 4> followers;  // Market, Temple, Tavern, Magistrate
  } cases[] = {
      {"1", {8, 8, 8, 8}},
      {"2", {16, 16, 9, 12}},
      {"3", {30, 20, 9, 12}},
  };
  for (const auto& c : cases) {
    testing::StandardGame game = testing::BuildStandardGame();
    // Death's counts already exceed its own limit: they stay as they are.
    for (const auto& [f, level] : {std::pair{kLife, 3}, std::pair{kDeath, 1}}) {
      testing::PlaceCityRecord(
          game.image, game.layout.city_markers[f - 1],
          {static_cast<uint8_t>(f - 1), "Town", static_cast<uint8_t>(level), 500, {30, 20, 9, 12}});
    }
    OpenScanned(game.image);
    Edit(Join({GoTo({1, 4}), Typed(c.level), {keys::kDown, "S", "Y"}}));
    std::string expected = WithCopies();
    const int32_t life_city = records_.CityPos[kLife];
    expected[life_city + kCityLevelOffset] = c.level[0] - '0';
    for (int j = 2; j <= 5; ++j) {
      expected[life_city + FollowerByte(j)] = static_cast<char>(c.followers[j - 2]);
    }
    EXPECT_EQ(ReadFileBytes(path_), expected) << "level " << c.level;
  }
}

TEST_F(CityEditorTest, WhereRecordsOverlapTheCitysValueIsTheOneWritten) {
  // An odd file: the last faith's first building level lies on the first
  // faith's Market followers. Every building field is written before any
  // city field, so the Market count the question showed stays.
  const int32_t market = records_.CityPos[1] + FollowerByte(2);
  records_.BuildingLevelPos[1][kFaithCount] = market;
  Edit(Join({GoTo({3, 2}), Typed("5"), {"S", "Y"}}));
  ASSERT_EQ(RowText(frames().back(), 22), "Are you sure you want to save changes? (Y/N)");
  EXPECT_EQ(ReadFileBytes(path_)[market], 5);
}

TEST_F(CityEditorTest, ANewCityLevelSavedAtOnceShowsTheLoweredCountsAtTheQuestion) {
  testing::StandardGame game = testing::BuildStandardGame();
  testing::PlaceCityRecord(game.image, game.layout.city_markers[kLife - 1],
                           {kLife - 1, "Town", 3, 500, {30, 20, 9, 12}});
  OpenScanned(game.image);
  // Level 1 limits Market, Temple, Tavern and Magistrate to 8; "S" saves
  // straight from the level field.
  Edit(Join({GoTo({1, 4}), Typed("1"), {"S", "Y"}}));
  const Screen& question = frames().back();
  ASSERT_EQ(RowText(question, 22), "Are you sure you want to save changes? (Y/N)");
  for (int row = 13; row <= 16; ++row) EXPECT_EQ(question.Text(row, 73, 2), " 8") << row;
  const std::string bytes = ReadFileBytes(path_);
  for (int j = 2; j <= 5; ++j) {
    EXPECT_EQ(bytes[records_.CityPos[kLife] + FollowerByte(j)], 8) << j;
  }
}

TEST_F(CityEditorTest, EscOrNoWritesNothing) {
  // Changes a training value of Life and one of Death, so there are edits on two pages that must
  // not reach the file.
  const std::vector<Key> changes = {keys::kRight, "5", keys::kPgDn, "7", keys::kDown};
  const struct {
    std::vector<Key> ending;
    bool asked;
  } cases[] = {
      {{keys::kEsc}, false},
      {{"4", keys::kEsc}, false},
      {{"S", "n"}, true},
      {{keys::kEnter, keys::kEsc, keys::kEnter, "N"}, true},
  };
  // The game is not reopened between the cases. As none of them may write, the file has to equal
  // original_ after each one.
  for (const auto& c : cases) {
    Edit(Join({changes, c.ending}));
    EXPECT_EQ(ReadFileBytes(path_), original_);
    // The question takes the place of the help text and clears the row below it, so these two rows
    // tell whether the editor asked before it returned.
    EXPECT_EQ(RowText(screen(), 22), c.asked ? "Are you sure you want to save changes? (Y/N)"
                                             : "Use <PgUp> and <PgDn> to select faith.");
    EXPECT_EQ(RowText(screen(), 23), c.asked ? "" : "Use arrow keys to select field.");
  }
}

TEST_F(CityEditorTest, SavingWritesTheChangesAndCopiesTheThievesGuildLevel) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::function<void(std::string&)> change;
  } cases[] = {
      {"one training value of a later faith",
       Join({{keys::kPgDn}, GoTo({2, 3}), Typed("12345"), {keys::kEnter, "y"}}),
       [&](std::string& b) { PutWord(b, records_.TrainingPos[3][kDeath], 12345); }},
      {"a changed thieves' guild level, copied", Join({GoTo({1, 2}), Typed("3"), {"s", "Y"}}),
       [&](std::string& b) {
         b[records_.BuildingLevelPos[2][kLife]] = 3;
         b[records_.BuildingLevelPos[4][kLife]] = 3;
       }},
      {"changes on two faiths, kept while paging",
       Join({Typed("2"),
             {keys::kPgDn},
             GoTo({3, 2}),
             Typed("7"),
             {keys::kPgUp, keys::kPgUp, keys::kPgDn, "S", "Y"}}),
       [&](std::string& b) {
         b[records_.BuildingLevelPos[1][kLife]] = 2;
         b[records_.CityPos[kDeath] + FollowerByte(2)] = 7;
       }},
  };
  for (const auto& c : cases) {
    OpenScanned(testing::BuildStandardGame().image);
    Edit(c.keys);
    std::string expected = WithCopies();
    c.change(expected);
    const std::string saved = ReadFileBytes(path_);
    EXPECT_EQ(saved.size(), original_.size()) << c.what;
    EXPECT_EQ(saved, expected) << c.what;
    EXPECT_EQ(RowText(screen(), 22), "Are you sure you want to save changes? (Y/N)") << c.what;
  }
}

TEST_F(CityEditorTest, NegativeStoredValuesAreShownAndWrittenBackUnchanged) {
  testing::StandardGame game = testing::BuildStandardGame();
  game.image.PutWord(game.layout.building_markers[4] + 81, 0x8000);  // Life's barracks
  game.image.PutWord(game.layout.city_markers[kLife - 1] + kCityUnassignedOffset, 0xFFFF);
  OpenScanned(game.image);
  Edit({"S", "Y"});
  EXPECT_EQ(screen().Text(12, 35, 6), "-32768");
  EXPECT_EQ(screen().Text(12, 71, 4), "  -1");
  EXPECT_EQ(ReadFileBytes(path_), WithCopies());
}

TEST_F(CityEditorTest, FaithsWithoutAllTheirRecordsAreSkippedAndNotWritten) {
  using Damage = std::function<void(testing::StandardGame&)>;
  const Damage no_life_city = [](testing::StandardGame& g) {
    g.image.PutByte(g.layout.city_markers[kLife - 1] + 764, 0);
  };
  // The last group of building records is Fire's.
  const Damage no_last_building = [](testing::StandardGame& g) {
    g.image.PutByte(g.layout.building_markers[31], 0);
  };
  // The tags right after the last building record's marker, and the file cut
  // that many bytes after it: its level lies at +20, its training word at +81.
  const auto cut_after_last_building = [](size_t length) -> Damage {
    return [length](testing::StandardGame& g) {
      const size_t last = g.layout.building_markers[31];
      testing::PlaceTag(g.image, last + 2, "LS_USE");
      testing::PlaceTag(g.image, last + 8, "LS_PLR");
      testing::PlaceTag(g.image, last + 14, "LS_REG");
      g.image.Truncate(last + length);
    };
  };
  const struct {
    const char* what;
    std::vector<Damage> damage;
    std::vector<std::string> shown;  // the faith on entry, then after each PgDn
  } cases[] = {
      {"no city record of Life",
       {no_life_city},
       {"Death", "Order", "Chaos", "Fire", "Water", "Earth", "Air", "Death"}},
      {"31 building records",
       {no_last_building},
       {"Life", "Death", "Order", "Chaos", "Water", "Earth", "Air", "Life"}},
      {"both",
       {no_life_city, no_last_building},
       {"Death", "Order", "Chaos", "Water", "Earth", "Air", "Death"}},
      {"records reaching beyond the end",
       {cut_after_last_building(20)},
       {"Life", "Death", "Order", "Chaos", "Water", "Earth", "Air", "Life"}},
      {"a training word whose high byte lies beyond the end",
       {cut_after_last_building(82)},
       {"Life", "Death", "Order", "Chaos", "Water", "Earth", "Air", "Life"}},
      {"a training word ending at the end",
       {cut_after_last_building(83)},
       {"Life", "Death", "Order", "Chaos", "Fire", "Water", "Earth", "Air", "Life"}},
  };
  for (const auto& c : cases) {
    testing::StandardGame game = testing::BuildStandardGame();
    for (const Damage& damage : c.damage) damage(game);
    OpenScanned(game.image);
    std::vector<Key> script(c.shown.size() - 1, keys::kPgDn);
    script.insert(script.end(), {keys::kPgUp, "S", "Y"});
    Edit(script);

    // One screen at every key read: the pages, PgUp, "S" and the question.
    ASSERT_EQ(frames().size(), c.shown.size() + 2) << c.what;
    std::set<int> complete;
    for (size_t i = 0; i < c.shown.size(); ++i) {
      EXPECT_EQ(frames()[i].Text(4, 12, static_cast<int>(c.shown[i].size()) + 1), c.shown[i] + " ")
          << c.what << ", page " << i;
      for (int f = 1; f <= kFaithCount; ++f) {
        if (names_.FaithNames[f] == c.shown[i]) complete.insert(f);
      }
    }
    // PgUp goes back over the skipped faith too.
    const std::string& before_last = c.shown[c.shown.size() - 2];
    EXPECT_EQ(frames()[c.shown.size()].Text(4, 12, static_cast<int>(before_last.size()) + 1),
              before_last + " ")
        << c.what;
    EXPECT_EQ(ReadFileBytes(path_), WithCopies(complete)) << c.what;
    EXPECT_EQ(RowText(screen(), 23), "") << c.what;  // no failed commit
  }
}

TEST_F(CityEditorTest, WithoutAnyCompleteFaithItSaysSoAndReturns) {
  const struct {
    const char* what;
    std::function<void(testing::StandardGame&)> damage;
  } cases[] = {
      {"no city records",
       [](testing::StandardGame& g) {
         for (size_t marker : g.layout.city_markers) g.image.PutByte(marker + 764, 0);
       }},
      {"three building records",
       [](testing::StandardGame& g) {
         for (size_t i = 3; i < 32; ++i) g.image.PutByte(g.layout.building_markers[i], 0);
       }},
  };
  for (const auto& c : cases) {
    testing::StandardGame game = testing::BuildStandardGame();
    c.damage(game);
    OpenScanned(game.image);
    Edit({" "});
    EXPECT_EQ(RowText(screen(), 22), "No cities were found in this saved game.") << c.what;
    EXPECT_EQ(RowText(screen(), 23), "Press any key to continue") << c.what;
    EXPECT_EQ(ReadFileBytes(path_), original_) << c.what;
  }
}

// Another game takes over the path while the first one is still open. Saving must notice this and
// leave the new file alone, and the message tells the user how to go on.
TEST_F(CityEditorTest, AReplacedFileIsNotWritten) {
  testing::StandardGame other = testing::BuildStandardGame();
  // A different city name makes the two files differ, so the comparison below can tell the
  // replacement from the original.
  other.image.PutText(other.layout.city_markers[0] + 4, "Elsewhere");
  other.image.WriteTo(dir_.Path("new"));
  const std::string replacement = ReadFileBytes(dir_.Path("new"));
  testing::ReplaceFile(path_, dir_.Path("new"));
  // Makes a real change and agrees to save it, so the refusal comes from the commit itself. The
  // final blank answers the message.
  Edit({keys::kRight, "5", keys::kEnter, "Y", " "});
  EXPECT_EQ(ReadFileBytes(path_), replacement);
  EXPECT_EQ(RowText(screen(), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
  EXPECT_EQ(RowText(screen(), 23), "Choose Edit New File to open it again.");
  EXPECT_EQ(RowText(screen(), 24), "Press any key to continue");
}

}  // namespace
}  // namespace sgedit
