// SPDX-License-Identifier: MIT

#include "editors/artifacts/artifact_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string_view>
#include <vector>

#include "shell/app.h"
#include "testing/editor_fixture.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;
using testing::SaveGameImage;
using testing::TempDir;

using testing::kHighlight;
// Tests the search for an artifact in a saved game, the screens for choosing and changing one, and
// the write that follows. ArtifactEditorTest calls the three functions directly; they share the
// lookup and the choice, which SetUp fills as if a search had already succeeded. ArtifactMenuTest
// runs the whole App from the main menu instead. Keys are queued before a call, and the results
// are read from the recorded screens and from a comparison of the file with the bytes it had
// before.
constexpr size_t kFileSize = 8192;
constexpr int32_t kNamePos = 1000;
// A slot's first byte holds the artifact's code.
constexpr int32_t kSlotPos = kNamePos + 60;
// The codes used here are 160 plus the artifact's number: 161 for artifact 1 and 255, the largest
// byte, for artifact 95.
constexpr uint8_t kCode = 170;  // Sword of Flames*, artifact 10
// A character 100 bytes before the end of the file.
constexpr int32_t kNearTheEnd = static_cast<int32_t>(kFileSize) - 100;

// Positions count from 1 in the order of the list on the screen and differ from artifact numbers:
// Sword of Flames* is artifact 10 but stands at position 91. An unknown name is reported as a
// failure and gives 1, so that the caller still has a valid index.
int PositionOf(const NameTables& names, std::string_view name) {
  for (int s = 1; s <= kArtifactCount; ++s) {
    if (names.ArtifactNames[s] == name) return s;
  }
  ADD_FAILURE() << "no artifact " << name;
  return 1;
}

// A list line is the name padded to 23 cells. The name must not be longer, because the subtraction
// is unsigned.
std::string ListLine(const std::string& name) { return name + std::string(23 - name.size(), ' '); }

// The highlighted cells of the list rows, which must be one run on one row.
struct Highlight {
  // Row and column of the first highlighted cell, counted from 1; 0 with an empty text means that
  // nothing is highlighted.
  int row = 0;
  int col = 0;
  std::string text;
  bool operator==(const Highlight&) const = default;
};

// GoogleTest prints a Highlight with this operator when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Highlight& h) {
  return out << "(" << h.row << "," << h.col << ") '" << h.text << "'";
}

// Collects highlighted cells row by row from the left. Each further cell must stand right behind
// the text found so far: a run from column 5 with six characters has to go on in column 11. A gap
// or a second row gives <scattered>, which matches no artifact name.
Highlight HighlightOf(const Screen& s) {
  Highlight found;
  // The twelve list lines; highlighting in other rows is not looked at.
  for (int row = 6; row <= 17; ++row) {
    for (int col = 1; col <= Screen::kColumns; ++col) {
      if (s.At(row, col).colour != kHighlight) continue;
      if (found.text.empty()) {
        found.row = row;
        found.col = col;
      } else if (row != found.row || col != found.col + static_cast<int>(found.text.size())) {
        return {row, col, "<scattered>"};
      }
      found.text += static_cast<char>(s.At(row, col).glyph);
    }
  }
  return found;
}

// The bytes that differ, as (offset, before, after); a change of length is
// one entry at the shorter length with -1 for the missing side.
struct ByteChange {
  int64_t offset;
  // An int, so that -1 for a missing byte differs from 255.
  int before;
  int after;
  bool operator==(const ByteChange&) const = default;
};
using Changes = std::vector<ByteChange>;

std::ostream& operator<<(std::ostream& out, const ByteChange& c) {
  return out << "{" << c.offset << ": " << c.before << " -> " << c.after << "}";
}

// Compares by offset, so a byte inserted in the middle would show up as changes in what follows
// it, not as one entry.
Changes ChangedBytes(const std::string& before, const std::string& after) {
  Changes changes;
  const size_t common = std::min(before.size(), after.size());
  for (size_t i = 0; i < common; ++i) {
    if (before[i] != after[i]) {
      // Without the cast, a signed char would turn 170 into -86.
      changes.push_back({static_cast<int64_t>(i), static_cast<uint8_t>(before[i]),
                         static_cast<uint8_t>(after[i])});
    }
  }
  if (before.size() != after.size()) {
    // For 10 bytes before and 12 after, this adds offset 10 with -1 and the new byte at that
    // offset.
    changes.push_back({static_cast<int64_t>(common),
                       common < before.size() ? static_cast<uint8_t>(before[common]) : -1,
                       common < after.size() ? static_cast<uint8_t>(after[common]) : -1});
  }
  return changes;
}

class ArtifactEditorTest : public ::testing::Test, protected testing::EditorFixture {
 protected:
  void SetUp() override {
    lookup_.CharacterName = "Aldric";
    lookup_.CharacterPos = kNamePos;
    SaveGameImage image(kFileSize);
    testing::PlaceArtifactSlot(image, kSlotPos, kCode);
    Open(image);
    choice_.SelectedArtifact = static_cast<int16_t>(Position("Sword of Flames*"));
    choice_.ArtifactPos = kSlotPos;
  }

  int Position(std::string_view name) const { return PositionOf(names_, name); }

  void AddKeys(const std::vector<Key>& keys) {
    for (const Key& key : keys) t_.keys.Add(key);
  }
  // True when the choice was made with Enter.
  bool Choose(const std::vector<Key>& keys) {
    AddKeys(keys);
    const bool chosen = ChooseArtifact(t_.console, session_, lookup_, choice_);
    // No key may be left: an earlier return would otherwise go unnoticed. A key too few makes the
    // scripted keyboard throw.
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    return chosen;
  }
  // Starts from the position in choice_.SelectedArtifact, unlike Choose, which starts on the first
  // name.
  EditOutcome Change(const std::vector<Key>& keys) {
    AddKeys(keys);
    const EditOutcome outcome = ChangeArtifact(t_.console, session_, lookup_, choice_);
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    return outcome;
  }

  CharacterLookup lookup_;
  ArtifactChoice choice_;
};

TEST_F(ArtifactEditorTest, ChoiceScreenOpensOnTheFirstNameOfPageOne) {
  Choose({keys::kEnter});
  const Screen& s = t_.screen();
  // 12 is the length of the label with its blank.
  EXPECT_EQ(s.Text(2, 3, static_cast<int>(path_.size()) + 12), "Active File " + path_);
  EXPECT_EQ(s.Text(3, 2, 25), " Active Character Aldric ");
  EXPECT_EQ(HighlightOf(s), (Highlight{6, 5, "Amulet of Chance"}));
  EXPECT_EQ(s.Text(6, 5, 23), ListLine("Amulet of Chance"));
  // A page has two columns of twelve names: 1 to 12 from column 5 and 13 to 24 from column 45.
  EXPECT_EQ(s.Text(17, 5, 23), ListLine(names_.ArtifactNames[12]));
  EXPECT_EQ(s.Text(6, 45, 23), ListLine(names_.ArtifactNames[13]));
  EXPECT_EQ(s.Text(17, 45, 23), ListLine("Chakram of Entropy"));
  EXPECT_EQ(s.Text(19, 2, 78), std::string(78, ' '));  // no legend
  EXPECT_EQ(RowText(s, 22), "Use arrow keys to hilite choice.");
  EXPECT_EQ(RowText(s, 23), "Press <Enter> to select or <ESC> to exit.");
  EXPECT_EQ(RowText(s, 24), "");
}

// Enter and Esc both leave the highlighted position in SelectedArtifact, and only the return value
// tells them apart: two Downs and Esc give 3 and false.
TEST_F(ArtifactEditorTest, ChoiceEndsOnTheHighlightedPosition) {
  const struct {
    std::vector<Key> keys;
    int selected;
    bool chosen;
  } cases[] = {
      {{keys::kEnter}, 1, true},
      {{keys::kUp, keys::kEnter}, 95, true},
      {{keys::kDown, keys::kDown, keys::kEsc}, 3, false},
      // Other keys are ignored.
      {{"q", " ", "y", keys::kPgDn, keys::kPgUp, keys::Extended(71), keys::kDown, keys::kEnter},
       2,
       true},
  };
  for (const auto& c : cases) {
    choice_.SelectedArtifact = 50;  // every choice starts on position 1 all the same
    EXPECT_EQ(Choose(c.keys), c.chosen);
    EXPECT_EQ(choice_.SelectedArtifact, c.selected);
  }
}

// Up and Down move by 1, Left and Right by 12, the height of a column. Passing an end wraps by the
// 95 names: Left from 1 gives 1 - 12 + 95 = 84, and Right from 84 gives 96 - 95 = 1. The row and
// column follow from the place on the page: 62 is the 14th name of page 3, so it stands in the
// second line of the right column.
TEST_F(ArtifactEditorTest, ListKeysMoveAndWrapAcrossThePages) {
  const struct {
    int start;
    Key key;
    int expected;
    int page;
    int row;
    int col;
  } cases[] = {
      {1, keys::kUp, 95, 4, 16, 45},    {95, keys::kDown, 1, 1, 6, 5},
      {24, keys::kDown, 25, 2, 6, 5},   {25, keys::kUp, 24, 1, 17, 45},
      {12, keys::kDown, 13, 1, 6, 45},  {1, keys::kLeft, 84, 4, 17, 5},
      {84, keys::kRight, 1, 1, 6, 5},   {83, keys::kRight, 95, 4, 16, 45},
      {13, keys::kLeft, 1, 1, 6, 5},    {84, keys::kDown, 85, 4, 6, 45},
      {50, keys::kRight, 62, 3, 7, 45}, {60, keys::kPgDn, 60, 3, 17, 5},
      {60, "x", 60, 3, 17, 5},
  };
  for (const auto& c : cases) {
    choice_.SelectedArtifact = static_cast<int16_t>(c.start);
    Change({c.key, keys::kEsc});
    const Screen& s = t_.screen();
    EXPECT_EQ(HighlightOf(s), (Highlight{c.row, c.col, names_.ArtifactNames[c.expected]}))
        << c.start;
    // The first name tells which page is shown; page 3 starts with name 2 * 24 + 1 = 49.
    EXPECT_EQ(s.Text(6, 5, 23), ListLine(names_.ArtifactNames[(c.page - 1) * 24 + 1])) << c.start;
  }
  EXPECT_EQ(names_.ArtifactNames[95], "Waterstaff");
  EXPECT_EQ(names_.ArtifactNames[84], "Staff of Drowning*");
}

TEST_F(ArtifactEditorTest, EveryMoveHighlightsOneWholeNameAndNeverTheBlankLine) {
  choice_.SelectedArtifact = 1;
  // From every position each of the four moves, and back.
  for (int s = 1; s <= kArtifactCount; ++s) {
    // The seven moves add up to one step down: -12 + 12 + 12 - 12 - 1 + 1 + 1 = 1. Each round
    // therefore starts one position further on, and the loop reaches all of them.
    AddKeys({keys::kLeft, keys::kRight, keys::kRight, keys::kLeft, keys::kUp, keys::kDown,
             keys::kDown});
  }
  t_.keys.Add(keys::kEsc);
  ChangeArtifact(t_.console, session_, lookup_, choice_);
  // One screen is recorded for each key read, the final Esc included: 7 * 95 + 1 = 666.
  ASSERT_EQ(t_.recorder.frames.size(), 7u * kArtifactCount + 1);
  for (const Screen& frame : t_.recorder.frames) {
    const Highlight h = HighlightOf(frame);
    ASSERT_NE(h.text, "<scattered>");
    ASSERT_EQ(frame.Text(h.row, h.col, 23), ListLine(h.text));
    // The search leaves out entry 0, as the names start at 1.
    ASSERT_NE(std::find(names_.ArtifactNames.begin() + 1,
                        names_.ArtifactNames.begin() + kArtifactCount + 1, h.text),
              names_.ArtifactNames.begin() + kArtifactCount + 1)
        << h;
    if (frame.Text(6, 5, 23) == ListLine(names_.ArtifactNames[73])) {  // page 4
      // Page 4 holds only the 23 names from 73 to 95, so its last place is blank.
      ASSERT_EQ(frame.Text(17, 45, 23), std::string(23, ' '));
    }
  }
}

TEST_F(ArtifactEditorTest, ChangeScreenShowsTheLegendAndAlwaysNamesTheFoundArtifact) {
  // Two Downs lead from position 91 to 93, yet the message must go on naming the artifact in the
  // slot, not the highlighted one.
  EXPECT_EQ(Change({keys::kDown, keys::kDown, keys::kEsc}), EditOutcome::kLeft);
  const Screen& s = t_.screen();
  EXPECT_EQ(s.Text(2, 3, static_cast<int>(path_.size()) + 12), "Active File " + path_);
  EXPECT_EQ(s.Text(3, 3, 23), "Active Character Aldric");
  EXPECT_EQ(s.Text(19, 2, 21), " * Greater Artifacts ");
  EXPECT_EQ(RowText(s, 22), "Sword of Flames* found!");
  EXPECT_EQ(RowText(s, 23), "Use arrow keys to hilite choice.");
  EXPECT_EQ(RowText(s, 24), "Press <Enter> to change or <ESC> to exit.");
  EXPECT_EQ(HighlightOf(s), (Highlight{14, 45, "Thunderblade*"}));
  EXPECT_EQ(ChangedBytes(original_, ReadFileBytes(path_)), Changes{});
}

TEST_F(ArtifactEditorTest, BothScreensCutALongPathAtItsStartAndShowUtf8ByItsLetters) {
  const std::string file = testing::CopyToLongUtf8Path(dir_, path_);
  save_.CloseSaveGame();
  ASSERT_EQ(save_.OpenSaveGame(file), std::nullopt);
  ASSERT_TRUE(Choose({keys::kEnter}));
  EXPECT_EQ(Change({keys::kEsc}), EditOutcome::kLeft);
  // The first screen recorded belongs to the choice, the last to the change.
  for (const Screen& s : {t_.Shown(0), t_.screen()}) {
    // Octal codes of code page 437: 272 is the frame's vertical line and 021 the left-pointing
    // triangle that stands where the path was cut.
    EXPECT_EQ(s.Text(2, 1, 15), "\272 Active File \021");
    // 220 and 201 are the letters É and ü, which take one cell each although UTF-8 needs two bytes
    // for either.
    EXPECT_EQ(s.Text(2, 64, 17), "/SAVEGAME/\220\201.SAV\272");
  }
  EXPECT_EQ(ReadFileBytes(file), original_);
}

// The highlighted position selects the name, and the name's artifact gives the byte: two Lefts and
// three Downs lead from 91 over 67 to 70, where Ring of Marksmanship stands, and 255 is written.
// At the question only Y and N count, so the Esc and the x before the N do nothing.
TEST_F(ArtifactEditorTest, ChangeWritesOnlyTheHighlightedArtifactsCodeAfterYes) {
  const struct {
    std::vector<Key> keys;
    std::optional<uint8_t> written;  // at the slot; nothing when empty
    EditOutcome outcome;
    // Whether the case gets as far as the question about saving.
    bool asked;
  } cases[] = {
      // The found artifact again: the same byte.
      {{keys::kEnter, "y"}, 170, EditOutcome::kSaved, true},
      // Thunderblade*, artifact 1.
      {{keys::kDown, keys::kDown, keys::kEnter, "Y"}, 161, EditOutcome::kSaved, true},
      // Ring of Marksmanship, artifact 95.
      {{keys::kLeft, keys::kLeft, keys::kDown, keys::kDown, keys::kDown, keys::kEnter, "y"},
       255,
       EditOutcome::kSaved,
       true},
      {{keys::kDown, keys::kEnter, keys::kEsc, "x", "N"}, std::nullopt, EditOutcome::kLeft, true},
      {{keys::kDown, keys::kEsc}, std::nullopt, EditOutcome::kLeft, false},
  };
  for (const auto& c : cases) {
    // Restores the file and the selection, which the case before may have changed.
    SetUp();
    EXPECT_EQ(Change(c.keys), c.outcome);
    Changes expected;
    // Saving the found artifact again writes the code already there, so no difference is expected
    // although the outcome is kSaved.
    if (c.written && *c.written != kCode) expected.push_back({kSlotPos, kCode, *c.written});
    EXPECT_EQ(ChangedBytes(original_, ReadFileBytes(path_)), expected);
    if (c.asked) {
      EXPECT_EQ(RowText(t_.screen(), 22), "Do you want to save the change? (Y/N)");
      EXPECT_EQ(RowText(t_.screen(), 23), "");
    }
  }
}

TEST_F(ArtifactEditorTest, ChangeWritesNothingIntoAFileReplacedSinceItWasOpened) {
  const std::string replacement = dir_.Path("NEW");
  SaveGameImage(kFileSize).WriteTo(replacement);
  // The session still has the earlier file open when another one takes over its path.
  testing::ReplaceFile(path_, replacement);
  // The blank answers the wait for a key after the error message.
  EXPECT_EQ(Change({keys::kEnter, "y", " "}), EditOutcome::kFailed);
  // The replacement is an empty image, so its bytes must all still be 0.
  EXPECT_EQ(ChangedBytes(std::string(kFileSize, '\0'), ReadFileBytes(path_)), Changes{});
  EXPECT_EQ(RowText(t_.screen(), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
}

// A candidate starts with the code at +0. It is accepted when +1 to +7 and +9 to +14 are 0 and +8
// is neither 0 nor 255. A value of 128 at +18 overrides this: the candidate is accepted whatever
// those bytes hold, earlier matches are dropped and the search stops. Candidates may start from
// the name's offset up to 1999 bytes after it.
TEST_F(ArtifactEditorTest, FindArtifactAcceptsOnlySlotsOfTheExpectedShape) {
  struct Case {
    std::string what;
    std::function<void(SaveGameImage&)> place;  // offsets relative to the name
    std::vector<int32_t> matches;               // the stored offsets, relative to the name
    // Follows from the matches unless a case sets it, as the one with more slots than the table
    // can hold does.
    int count = static_cast<int>(matches.size());
    int32_t name_pos = kNamePos;
  };
  // The returned function copies the offset and the code, because it runs after this call has
  // ended.
  const auto slot = [](int32_t at, uint8_t code = kCode) {
    return [=](SaveGameImage& image) { testing::PlaceArtifactSlot(image, kNamePos + at, code); };
  };
  const auto put = [](int32_t at, uint8_t value) {
    return [=](SaveGameImage& image) { image.PutByte(kNamePos + at, value); };
  };
  // The parts run in order, so a later put can change a byte of a slot placed before it.
  const auto all = [](std::vector<std::function<void(SaveGameImage&)>> parts) {
    return [=](SaveGameImage& image) {
      for (const auto& part : parts) part(image);
    };
  };
  std::vector<Case> cases = {
      {"one slot", slot(60), {60}},
      {"no slot", [](SaveGameImage&) {}, {}},
      {"another artifact's slot", slot(60, kCode + 1), {}},
      {"two slots with the code", all({slot(60), slot(80)}), {60, 80}},
      {"+8 is 0", all({slot(60), put(68, 0)}), {}},
      {"+8 is 255", all({slot(60), put(68, 255)}), {}},
      {"+15 to +17 are not examined", all({slot(60), put(75, 9), put(76, 9), put(77, 9)}), {60}},
      {"+18 of 128 accepts whatever +1 to +14 hold",
       all({put(100, kCode), put(103, 9), put(108, 0), put(118, 128)}),
       {100}},
      {"+18 of 128 drops the slots before it and ends the search",
       all({slot(20), slot(40), put(100, kCode), put(118, 128), slot(140)}),
       {100}},
      {"the first and the last candidate", all({slot(0), slot(1999)}), {0, 1999}},
      {"nothing from +2000 on", all({slot(2000), put(2018, 128), slot(2020)}), {}},
      {"an accepted slot's bytes are searched too",
       all({slot(60), put(68, kCode), put(76, 1)}),
       {60, 68}},
      // Near the end of the file: the bytes beyond it read as 0.
      {"a slot ending at the last byte",
       [](SaveGameImage& image) { testing::PlaceArtifactSlot(image, kFileSize - 15, kCode); },
       {100 - 15},
       1,
       kNearTheEnd},
      {"a code in the last byte",
       [](SaveGameImage& image) { image.PutByte(kFileSize - 1, kCode); },
       {},
       0,
       kNearTheEnd},
  };
  // +8 is left out because a slot needs a non-zero value there.
  for (int k : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14}) {
    cases.push_back({"a non-zero +" + std::to_string(k), all({slot(60), put(60 + k, 1)}), {}});
  }
  std::vector<int32_t> first_twenty;
  std::vector<std::function<void(SaveGameImage&)>> many;
  // 25 slots at 0, 20 and so on up to 480. The table keeps the first twenty, while the count goes
  // on to 25.
  for (int32_t at = 0; at < 25 * 20; at += 20) {
    many.push_back(slot(at));
    if (first_twenty.size() < 20) first_twenty.push_back(at);
  }
  cases.push_back({"more than twenty slots", all(many), first_twenty, 25});

  for (const Case& c : cases) {
    SaveGameImage image(kFileSize);
    c.place(image);
    Open(image);
    lookup_.CharacterPos = c.name_pos;
    // Entries left untouched would keep -1 and fail the comparison, so the search has to clear the
    // whole table itself.
    choice_.ArtifactMatches.fill(-1);
    // The member after the table: a search writing past the table's end
    // would land here first.
    choice_.ArtifactPos = -1;
    // The code searched for belongs to the artifact that SetUp selected, Sword of Flames*.
    FindArtifact(save_, names_, lookup_, choice_);
    std::array<int32_t, kArtifactMatchCapacity + 1> expected{};
    // Matches are stored from index 1 and as offsets in the file, not relative to the name. Index
    // 0 and the unused entries must be 0.
    for (size_t i = 0; i < c.matches.size(); ++i) expected[i + 1] = c.name_pos + c.matches[i];
    EXPECT_EQ(choice_.ArtifactMatchCount, c.count) << c.what;
    EXPECT_EQ(choice_.ArtifactMatches, expected) << c.what;
    EXPECT_EQ(choice_.ArtifactPos, -1) << c.what;
  }
}

// "Edit Artifacts" from the main menu, on a standard game whose first
// character, Aldric, holds the given artifact codes.
class ArtifactMenuTest : public ::testing::Test {
 protected:
  void Run(const std::vector<uint8_t>& codes, const std::string& name,
           const std::vector<Key>& after_name) {
    testing::MakeDirectory(saves_);
    testing::GameOptions options;
    options.characters = {{"Aldric", 29, 40, 1200, codes}};
    testing::BuildStandardGame(options).image.WriteTo(saves_ + "GAME");
    original_ = ReadFileBytes(saves_ + "GAME");
    // Pick the only file, go to entry 5, name the character.
    for (const Key& key :
         {keys::kEnter, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter}) {
      t_.keys.Add(key);
    }
    t_.keys.Type(name);
    t_.keys.Add(keys::kEnter);
    for (const Key& key : after_name) t_.keys.Add(key);
    const size_t menu_again = 6 + name.size() + 1 + after_name.size();
    t_.keys.Add("q");
    testing::ScratchState state;
    App app(t_.console, state.store, SaveGamePlace(dir_.path()));
    app.Run();
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    const Screen& menu = t_.Shown(menu_again);
    EXPECT_EQ(menu.Text(9, 30, 14), "Edit Artifacts");
    EXPECT_EQ(menu.At(9, 30).colour, kHighlight);
  }

  // The screen shown when the n-th key after the name's Enter was read.
  const Screen& AfterName(const std::string& name, size_t n) const {
    // n counts from 0. For Aldric the first key after the name is read on screen 6 + 6 + 1 = 13.
    return t_.Shown(6 + name.size() + 1 + n);
  }

  TempDir dir_;
  std::string saves_ = testing::SaveGameDirIn(dir_.path());
  testing::ScriptedConsole t_;
  std::string original_;
};

// The offset of Aldric's first artifact slot in the standard game: the name's offset plus 60.
constexpr int32_t kAldricSlot = 200000 + 60;
// From the first name Up runs round to 95, then on to 91.
std::vector<Key> UpToSwordOfFlames() { return std::vector<Key>(5, keys::kUp); }

// Two slots with the same code leave it open which one is meant, and no slot leaves nothing to
// change. Both end with a message instead of the change screen.
TEST_F(ArtifactMenuTest, AFailedSearchIsReportedOnTheFramesBottomLine) {
  const struct {
    std::vector<uint8_t> codes;
    std::vector<Key> choice;
    std::string message;
  } cases[] = {
      {{170, 170}, UpToSwordOfFlames(), "Cannot resolve location."},
      {{170}, {}, "Cannot find artifact."},  // Amulet of Chance
  };
  for (const auto& c : cases) {
    std::vector<Key> after_name = c.choice;
    after_name.push_back(keys::kEnter);
    // Dismisses the message.
    after_name.push_back(" ");
    Run(c.codes, "Aldric", after_name);
    // The message is on the screen where the blank is read, one key after the Enter that made the
    // choice.
    const Screen& s = AfterName("Aldric", c.choice.size() + 1);
    const int length = static_cast<int>(c.message.size());
    EXPECT_EQ(s.Text(21, 1, length), c.message);
    EXPECT_EQ(s.Text(21, length + 1, 1), "\xCD");  // the rest of the frame's bottom line
    EXPECT_EQ(RowText(s, 22), "Press any key to continue");
    EXPECT_EQ(RowText(s, 23), "");
    EXPECT_EQ(ChangedBytes(original_, ReadFileBytes(saves_ + "GAME")), Changes{});
    // The next case builds its game in a new directory.
    std::filesystem::remove_all(saves_);
    // The next run's screens have to count from 0 again.
    t_.recorder.frames.clear();
  }
}

TEST_F(ArtifactMenuTest, OneSlotFoundLeadsToTheChangeScreenAndItsWrite) {
  std::vector<Key> after_name = UpToSwordOfFlames();
  for (const Key& key : {keys::kEnter, keys::kDown, keys::kDown, keys::kEnter, Key("y")}) {
    after_name.push_back(key);
  }
  Run({170}, "Aldric", after_name);
  // Keys 0 to 5 are the five Ups and the Enter, so key 6, the first Down, is already read on the
  // change screen.
  EXPECT_EQ(RowText(AfterName("Aldric", 6), 22), "Sword of Flames* found!");
  EXPECT_EQ(ChangedBytes(original_, ReadFileBytes(saves_ + "GAME")),
            (Changes{{kAldricSlot, kCode, 161}}));
}

TEST_F(ArtifactMenuTest, EscAtTheChoiceEndsTheEdit) {
  // Run itself checks that this Esc leads back to the main menu.
  Run({170}, "Aldric", {keys::kEsc});
  EXPECT_EQ(ChangedBytes(original_, ReadFileBytes(saves_ + "GAME")), Changes{});
}

TEST_F(ArtifactMenuTest, AnUnknownCharacterIsReportedBeforeAnyChoice) {
  Run({170}, "Nobody", {" "});
  // The first key after the name is read on the message, so no list of artifacts came in between.
  const Screen& s = AfterName("Nobody", 0);
  EXPECT_EQ(RowText(s, 22), "Could not find character.");
  EXPECT_EQ(RowText(s, 23), "Press any key to continue");
}

}  // namespace
}  // namespace sgedit
