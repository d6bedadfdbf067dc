// SPDX-License-Identifier: MIT

#include "editors/unit/unit_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testing/editor_fixture.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;

using testing::kHighlight;
// Drives the unit editor with scripted keys on a real save file that holds one placed character,
// then checks the drawn screen, the edited fields and the file's bytes. Editing and saving are
// tested apart: Edit runs the screen, which changes unit_ and answers whether to save, while
// Commit takes unit_ with the starting values in as_read_ and may write the file. Both need the
// session that SetUp opens, and tests that loop over cases can call SetUp again to start afresh.
// The constant is the name's byte offset; stored fields are checked at offsets before it.
constexpr int32_t kUnitNamePos = 200100;

class UnitEditorTest : public ::testing::Test, protected testing::EditorFixture {
 protected:
  void SetUp() override {
    testing::SaveGameImage image(256 * 1024);
    // An Elf Warrior (faith 1, class 2).
    testing::PlaceCharacter(image, kUnitNamePos, {"Aldric", 15, 40, 1200, {}});
    ASSERT_NO_FATAL_FAILURE(Open(image));
    character_.CharacterName = "Aldric";
    character_.CharacterPos = kUnitNamePos;
    unit_.UnitFaith = 1;
    unit_.UnitClass = 2;
    unit_.UnitExperience = 1200;
    unit_.UnitHitPoints = 40;
    as_read_ = unit_;
  }

  // Runs the screen on the keys; all of them must be used.
  void Edit(std::initializer_list<Key> keys) {
    // Keys join those already queued, so a test can fill the queue itself and then call this with
    // an empty list.
    for (const Key& key : keys) t_.keys.Add(key);
    saved_ = EditUnitScreen(t_.console, session_, character_, unit_);
    EXPECT_EQ(t_.keys.Remaining(), 0u);
  }

  // Unlike Edit, this goes through the confirmation prompt. Keys left over mean that the prompt
  // took fewer answers than the test expected.
  EditOutcome Commit(std::initializer_list<Key> keys) {
    for (const Key& key : keys) t_.keys.Add(key);
    const EditOutcome outcome = CommitUnit(t_.console, session_, character_, unit_, as_read_);
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    return outcome;
  }

  // The marker cells that show ">".
  std::vector<std::pair<int, int>> Markers() const {
    std::vector<std::pair<int, int>> found;
    const Screen& s = t_.console.screen;
    for (int row = 11; row <= 18; ++row) {
      // Each marker column is one to the left of its field's text: 9 for 10, 24 for 25, 46 for 47
      // and 64 for 65. The scan goes row by row, so expected lists must be in that order.
      for (int col : {9, 24, 46, 64}) {
        if (s.At(row, col).glyph == '>') found.emplace_back(row, col);
      }
    }
    return found;
  }

  CharacterLookup character_;
  UnitFields unit_;
  UnitFields as_read_;
  bool saved_ = false;
};

TEST_F(UnitEditorTest, ShowsTheCharacterWithItsFaithAndClassLists) {
  Edit({keys::kEsc});
  const Screen& s = t_.screen();
  EXPECT_EQ(s.Text(2, 5, 10), "File Name:");
  EXPECT_EQ(s.Text(2, 25, static_cast<int>(path_.size())), path_);
  EXPECT_EQ(s.Text(3, 5, 32), "Character Name:     Aldric      ");
  EXPECT_EQ(s.Text(4, 25, 4), "Life");
  EXPECT_EQ(s.Text(5, 5, 31), "Character Class:    Elf Warrior");
  EXPECT_EQ(s.Text(9, 10, 6), "Faiths");
  EXPECT_EQ(s.Text(9, 25, 5), "Class");
  EXPECT_EQ(s.Text(9, 47, 10), "Experience");
  EXPECT_EQ(s.Text(9, 65, 11), "Current HPs");
  // An entry's row is 10 plus its one-based index: faith 1 is on row 11, faith 8 on row 18 and
  // class 6 on row 16.
  EXPECT_EQ(s.Text(11, 10, 4), "Life");
  EXPECT_EQ(s.Text(18, 10, 3), "Air");
  EXPECT_EQ(s.Text(16, 25, 10), "Thief Lord");
  // Numbers are right-aligned, in five cells for experience and three for hit points, so 1200 and
  // 40 each get one leading blank.
  EXPECT_EQ(s.Text(11, 47, 5), " 1200");
  EXPECT_EQ(s.Text(11, 65, 3), " 40");
  EXPECT_EQ(RowText(s, 22), "Use up, down, right, and left arrorws to select fields.");
  EXPECT_EQ(RowText(s, 23), "Press <Enter> to save or <ESC> to exit.");
  // The marker shows where the keys act and the highlight what is selected, so the class on row 12
  // is highlighted without having a marker.
  EXPECT_EQ(Markers(), (std::vector<std::pair<int, int>>{{11, 9}}));
  EXPECT_EQ(s.At(11, 9).colour, kHighlight);
  EXPECT_EQ(s.At(11, 10).colour, kHighlight);  // Life, the current faith
  EXPECT_EQ(s.At(12, 25).colour, kHighlight);  // Elf Warrior, the current class
  EXPECT_FALSE(saved_);
}

TEST_F(UnitEditorTest, TheFileNameIsCutAtItsStartInsideTheFrameAndShowsUtf8ByItsLetters) {
  const std::string path = testing::CopyToLongUtf8Path(dir_, path_);
  save_.CloseSaveGame();
  ASSERT_EQ(save_.OpenSaveGame(path), std::nullopt);
  t_.keys.Add(keys::kEsc);
  EXPECT_FALSE(EditUnitScreen(t_.console, session_, character_, unit_));
  const Screen& s = t_.screen();
  // Octal 021 stands at column 25, where a name that fits has its first character, and marks the
  // cut.
  EXPECT_EQ(s.Text(2, 5, 22), "File Name:          \021d");
  // These 17 cells end at column 80. The last is octal 272, decimal 186, the frame's vertical
  // line, which a name one cell too long would overwrite.
  EXPECT_EQ(s.Text(2, 64, 17), "/SAVEGAME/\220\201.SAV\272");
}

TEST_F(UnitEditorTest, ClassNamesWipeTheLongerNamesOfThePreviousFaithButNeverTheNumbers) {
  // The longest class name of all faiths sets how many cells are compared below. One more is
  // added, so the cell after the longest name must be blank too.
  size_t widest = 0;
  for (int f = 1; f <= kNamedFaiths; ++f) {
    for (int j = 1; j <= kClassesPerFaith; ++j)
      widest = std::max(widest, names_.ClassNames[f][j].size());
  }
  // From Life to every faith (Up from Life reaches Air first), then once
  // round the class list; each faith's list replaces the one before whole.
  for (int ups = 0; ups < kNamedFaiths; ++ups) {
    // The round before has changed the faith in unit_, so it is set up again. Experience is
    // assigned after that, or it would be back at 1200; 31000 fills all five cells, so a class
    // name that reaches column 47 shows.
    SetUp();
    unit_.UnitExperience = 31000;
    for (int k = 0; k < ups; ++k) t_.keys.Add(keys::kUp);
    t_.keys.Add(keys::kRight);
    for (int k = 0; k < kClassesPerFaith; ++k) t_.keys.Add(keys::kUp);
    t_.keys.Add(keys::kEsc);
    // SetUp leaves the recorder alone, so pictures of earlier rounds are still in it and the check
    // starts at the first new one.
    const size_t first_picture = t_.recorder.frames.size();
    EXPECT_FALSE(EditUnitScreen(t_.console, session_, character_, unit_));
    // Up wraps from faith 1 to 8 and then counts down: one press gives 9 - 1 = 8, seven give 9 - 7
    // = 2. With no press the formula would give 9, hence the separate case.
    const int faith = ups == 0 ? 1 : kNamedFaiths + 1 - ups;
    for (size_t shown = first_picture; shown < t_.recorder.frames.size(); ++shown) {
      const Screen& s = t_.Shown(shown);
      ASSERT_EQ(s.Text(11, 47, 5), "31000") << "faith " << faith << ", picture " << shown;
      ASSERT_EQ(s.Text(11, 65, 3), " 40") << "faith " << faith << ", picture " << shown;
    }
    // Without the trailing blanks in the comparison, the end of a longer name left from the
    // previous faith would go unseen.
    for (int j = 1; j <= kClassesPerFaith; ++j) {
      std::string padded = names_.ClassNames[faith][j];
      padded.resize(widest + 1, ' ');
      EXPECT_EQ(t_.screen().Text(10 + j, 25, static_cast<int>(widest) + 1), padded)
          << "faith " << faith << ", class " << j;
    }
  }
}

TEST_F(UnitEditorTest, SelectionKeysWrapAndMoveRoundTheFields) {
  const struct {
    std::vector<Key> keys;
    int faith;
    int klass;
  } cases[] = {
      {{keys::kUp}, 8, 2},    // Up on faith 1 selects faith 8
      {{keys::kDown}, 2, 2},  // a new faith keeps the class index
      {{keys::kRight, keys::kUp, keys::kUp}, 1, 6},
      {{keys::kRight, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown}, 1, 1},
      // Left from Faith is Current HPs; Right from there is Faith again.
      {{keys::kLeft, keys::kRight, keys::kDown}, 2, 2},
      {{keys::kPgDn, keys::Extended(71), "q", keys::kDown}, 2, 2},  // other keys change nothing
  };
  for (const auto& c : cases) {
    // Each case starts from faith 1, class 2. With six classes, two Ups go 1, 6 and five Downs go
    // 3, 4, 5, 6, 1.
    SetUp();
    for (const Key& key : c.keys) t_.keys.Add(key);
    t_.keys.Add(keys::kEnter);
    EXPECT_TRUE(EditUnitScreen(t_.console, session_, character_, unit_));
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    EXPECT_EQ(unit_.UnitFaith, c.faith);
    EXPECT_EQ(unit_.UnitClass, c.klass);
  }
}

TEST_F(UnitEditorTest, ExactlyOneMarkerIsVisibleAndTheEntryLinesStay) {
  Edit({keys::kDown, keys::kRight, keys::kRight, keys::kLeft, keys::kEsc});
  // Faith 2, then Class, Experience and back to Class: only the class marker.
  EXPECT_EQ(Markers(), (std::vector<std::pair<int, int>>{{12, 24}}));
  // The top lines go on describing the character as it came in, although faith 2 is now selected
  // and its classes are listed below.
  EXPECT_EQ(t_.screen().Text(4, 25, 5), "Life ");
  EXPECT_EQ(t_.screen().Text(5, 25, 11), "Elf Warrior");
  EXPECT_EQ(t_.screen().Text(12, 25, 16), "Dark Elf Paladin");
}

// Both numbers are over their limits, so the key that ends the typing only brings the value into
// range and a second key leaves the field: Enter then Right for experience, "s" then "s" for hit
// points.
TEST_F(UnitEditorTest, NumbersAreTypedInPlaceWithinTheirLimits) {
  // Experience: 40000 is held at 32000; hit points: 300 at 255; "s" saves.
  Edit({keys::kLeft, keys::kLeft, "4", "0", "0", "0", "0", keys::kEnter, keys::kRight, "3", "0",
        "0", "s", "s"});
  EXPECT_EQ(unit_.UnitExperience, 32000);
  EXPECT_EQ(unit_.UnitHitPoints, 255);
  EXPECT_TRUE(saved_);
}

// Esc drops the typed 7 together with the screen, so the field's old value stands.
TEST_F(UnitEditorTest, EscInANumberFieldLeavesTheScreen) {
  Edit({keys::kLeft, "7", keys::kEsc});
  EXPECT_FALSE(saved_);
  EXPECT_EQ(unit_.UnitHitPoints, 40);
}

TEST_F(UnitEditorTest, AnEscThatTheFieldHadToClampStillDiscardsTheScreen) {
  // 999 is out of range: Esc brings it to 255 and the edit goes on, so another
  // key ends it. The screen is then not saved, also when it is left with Enter
  // from the lists; only a new edit of a number field forgets the Esc.
  const struct {
    std::vector<Key> keys;
    bool saved;
  } cases[] = {
      {{keys::kLeft, "9", "9", "9", keys::kEsc, keys::kEnter}, false},
      {{keys::kLeft, "9", "9", "9", keys::kEsc, keys::kRight, keys::kEnter}, false},
      {{keys::kLeft, keys::kLeft, "9", "9", "9", "9", "9", keys::kEsc, keys::kLeft, keys::kEnter},
       false},
      {{keys::kLeft, "9", "9", "9", keys::kEsc, keys::kLeft, keys::kEnter}, true},
  };
  // Nothing is set up again between cases, as each must leave both numbers unchanged. Left from
  // Experience lands on the class list, where Enter still discards; Left from Current HPs lands on
  // Experience, a number field, where Enter saves. Even then the 255 made by the Esc is not kept.
  for (size_t i = 0; i < std::size(cases); ++i) {
    for (const Key& key : cases[i].keys) t_.keys.Add(key);
    Edit({});
    EXPECT_EQ(saved_, cases[i].saved) << i;
    EXPECT_EQ(unit_.UnitHitPoints, 40) << i;
    EXPECT_EQ(unit_.UnitExperience, 1200) << i;
  }
}

TEST_F(UnitEditorTest, CommitWritesExactlyTheFourFieldsAfterYes) {
  unit_.UnitFaith = 2;  // Dark Elf Paladin: code 1
  unit_.UnitExperience = 31000;
  unit_.UnitHitPoints = 99;
  // Esc is no answer to the question and is passed over. "y" confirms, and the space serves the
  // closing prompt for any key.
  EXPECT_EQ(Commit({keys::kEsc, "y", " "}), EditOutcome::kSaved);
  std::string expected = original_;
  // Experience is stored low byte first: 31000 is 0x7918, so 0x18 goes to -35 and 0x79 to -34. The
  // new faith with the same class index changes a single byte, at -52.
  expected[kUnitNamePos - 35] = static_cast<char>(31000 & 0xFF);
  expected[kUnitNamePos - 34] = static_cast<char>(31000 >> 8);
  expected[kUnitNamePos - 52] = 1;
  expected[kUnitNamePos - 48] = 99;
  EXPECT_EQ(ReadFileBytes(path_), expected);
  EXPECT_EQ(RowText(t_.screen(), 22), "Are you sure you want to save? (Y/N)");
  EXPECT_EQ(RowText(t_.screen(), 23), "Not all changes will take place until after first battle.");
  EXPECT_EQ(RowText(t_.screen(), 24), "Press any key to continue");
}

TEST_F(UnitEditorTest, CommitWithNoOrNothingChangedLeavesTheBytes) {
  unit_.UnitHitPoints = 1;
  EXPECT_EQ(Commit({"n"}), EditOutcome::kLeft);
  EXPECT_EQ(ReadFileBytes(path_), original_);
  // A "n" ends the commit before the message about the first battle, so that row stays blank.
  EXPECT_EQ(RowText(t_.screen(), 23), "");

  // With the hit points back at 40, experience alone differs from as_read_. Commit does not force
  // it into the range that typing is held to: -2 is 0xFFFE in 16 bits, stored as FE, then FF.
  unit_.UnitHitPoints = 40;
  unit_.UnitExperience = -2;  // read from a stored 0xFFFE and never edited
  Commit({"Y", " "});
  std::string expected = original_;
  expected[kUnitNamePos - 35] = '\xFE';
  expected[kUnitNamePos - 34] = '\xFF';
  EXPECT_EQ(ReadFileBytes(path_), expected);
}

}  // namespace
}  // namespace sgedit
