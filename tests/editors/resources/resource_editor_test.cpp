// SPDX-License-Identifier: MIT

#include "editors/resources/resource_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "savegame/layout.h"
#include "savegame/resource_block.h"
#include "testing/editor_fixture.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::RowText;

const Colour kNormal{7, 0};
using testing::kHighlight;

const std::string kFirstMethodFailed = "Cannot find resources by first method.";
const std::string kPressAnyKey = "Press any key to continue";

std::string Question(const std::string& name) {
  return "Is " + name + " one of your characters? (Y/N)";
}

size_t CounterOffset(size_t name_pos, int counter) {
  return static_cast<size_t>(ResourceCounterOffset(static_cast<int32_t>(name_pos), counter));
}

// The bytes with one counter of the block at name_pos replaced, low byte first.
std::string WithCounter(std::string bytes, size_t name_pos, int counter, uint16_t value) {
  bytes.at(CounterOffset(name_pos, counter)) = static_cast<char>(value & 0xFF);
  bytes.at(CounterOffset(name_pos, counter) + 1) = static_cast<char>(value >> 8);
  return bytes;
}

// A saved game on disk, opened and scanned as the menu hands it over, on a
// console that keeps every screen the user answered.
class ResourceSession : protected testing::EditorFixture {
 public:
  explicit ResourceSession(const testing::SaveGameImage& image) : EditorFixture("GAME1.SAV") {
    OpenScanned(image);
  }
  // The two tags the editor reads, placed by hand.
  ResourceSession(const testing::SaveGameImage& image, int32_t plr_tag, int32_t reg_tag)
      : EditorFixture("GAME1.SAV") {
    Open(image);
    records_.PlrTagPos = plr_tag;
    records_.RegTagPos = reg_tag;
  }

  // Runs the editor on the keys; all of them must be used.
  EditOutcome Edit(const std::vector<Key>& keys) {
    for (const Key& key : keys) t_.keys.Add(key);
    t_.recorder.frames.clear();
    const EditOutcome outcome = EditResources(t_.console, session_);
    EXPECT_EQ(t_.keys.Remaining(), 0u);
    return outcome;
  }

  // The screen at the n-th key read of the last Edit.
  const Screen& Shown(size_t n) const { return t_.Shown(n); }
  const Screen& screen() const { return t_.console.screen; }
  std::string Bytes() const { return ReadFileBytes(path_); }
  const std::string& original() const { return original_; }
  const std::string& path() const { return path_; }
};

// A standard game whose player block (name "Arwen Stormhand", counters 1500,
// 300, 12000 and 250) is the first name after "LS_PLR".
struct Game {
  testing::StandardGame game = testing::BuildStandardGame();
  size_t plr_tag = game.layout.plr_tag;
  size_t reg_tag = game.layout.reg_tag;
  size_t player = game.layout.resource_name;
  // Inside the zeroed player block, before the player's name: a name placed
  // here is found first, and the block around it fails the recognition test.
  size_t decoy = plr_tag + 200;

  void Put(size_t offset, const std::string& bytes) { game.image.PutText(offset, bytes); }
  void RemovePlayerName() { game.image.Zero(player, 20); }
};

TEST(ResourceEditorTest, ShowsTheCountersOfTheBlockThatPassesTheRecognitionTest) {
  Game g;
  ResourceSession s(g.game.image);
  s.Edit({keys::kEsc});
  // No question: the only key read is the one in the Ale field.
  const Screen& shown = s.Shown(0);
  EXPECT_EQ(shown.Text(2, 2, 8 + static_cast<int>(s.path().size())), "Editing " + s.path());
  EXPECT_EQ(shown.Text(5, 30, 20), "Ale:            1500");
  EXPECT_EQ(shown.Text(6, 30, 20), "Fame:            300");
  EXPECT_EQ(shown.Text(7, 30, 20), "Gold:          12000");
  EXPECT_EQ(shown.Text(8, 30, 20), "Crystals:        250");
  EXPECT_EQ(shown.At(5, 49).colour, kHighlight);
  EXPECT_EQ(shown.At(6, 49).colour, kNormal);
  EXPECT_EQ(RowText(shown, 22), "Use up or down arrows to select field.");
  EXPECT_EQ(RowText(shown, 23), "Press <Enter> to save or <ESC> to exit.");
  EXPECT_EQ(RowText(shown, 24), "Numbers over 9999 do not always display properly.");
  EXPECT_EQ(s.screen().At(5, 49).colour, kNormal);
  EXPECT_EQ(s.Bytes(), s.original());
}

TEST(ResourceEditorTest, AShorterValueLeavesNoSignOrDigitOfTheLongerOne) {
  // -10000 takes the column before the field for its sign; 0 typed over it
  // must show alone once the field is left.
  for (const uint16_t stored : {uint16_t{0xD8F0}, uint16_t{0x8000}}) {
    SCOPED_TRACE(stored);
    Game g;
    g.game.image.PutWord(CounterOffset(g.player, kAle), stored);
    ResourceSession s(g.game.image);
    s.Edit({"0", keys::kDown, keys::kEsc});
    EXPECT_EQ(s.Shown(0).Text(5, 44, 6), stored == 0x8000 ? "-32768" : "-10000");
    // While the field is being typed in, and after it was left.
    EXPECT_EQ(s.Shown(1).Text(5, 30, 20), "Ale:               0");
    EXPECT_EQ(s.Shown(2).Text(5, 30, 20), "Ale:               0");
  }
}

TEST(ResourceEditorTest, TheFirstNameIsTheFirstRunOfTwoOrMoreNameCharacters) {
  const struct {
    std::string bytes;
    std::string name;
  } cases[] = {
      {std::string("Q\0Jo", 4), "Jo"},           // one letter is skipped, two are a name
      {"Mary-Ann O'Neil_", "Mary-Ann O'Neil_"},  // spaces, "'", "-" and "_" belong to it
      {"Ulf2Ragnar", "Ulf"},                     // a digit ends a name
      {"Zo\xE9na", "Zo"},                        // so does a code of 128 and above
      // The neighbours of every range of name characters end runs.
      {"@a`z{A[Z!b&c(d,e.f^g\x7Fok", "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    g.Put(g.decoy, c.bytes);
    const size_t name_pos = g.decoy + c.bytes.find(c.name);
    g.game.image.PutWord(CounterOffset(name_pos, kAle), 4321);
    ResourceSession s(g.game.image);
    s.Edit({"y", keys::kEsc});
    EXPECT_EQ(RowText(s.Shown(0), 22), kFirstMethodFailed);
    EXPECT_EQ(RowText(s.Shown(0), 23), Question(c.name));
    // "Y" takes the name as it is: its counters are shown.
    EXPECT_EQ(s.Shown(1).Text(5, 44, 6), "  4321");
  }
}

TEST(ResourceEditorTest, TheFirstSearchRunsFromSevenBytesAfterLsPlrThroughTheFirstByteOfLsReg) {
  const struct {
    bool from_reg_tag;  // else from the LS_PLR tag
    int64_t from_tag;
    std::string bytes;
    std::vector<Key> keys;
    std::string row22;
    std::string row23;
  } cases[] = {
      // "y" alone lies in the range: "R" of the tag and "X" do not.
      {false, 6, "Xy", {" "}, "Unable to find resources.", kPressAnyKey},
      {false, 7, "Ab", {"Y", keys::kEsc}, kFirstMethodFailed, Question("Ab")},
      // Open at the end of the range, with the tag's "L" in it.
      {true, -1, "Q", {"Y", keys::kEsc}, kFirstMethodFailed, Question("QL")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row23);
    Game g;
    g.RemovePlayerName();
    g.Put((c.from_reg_tag ? g.reg_tag : g.plr_tag) + c.from_tag, c.bytes);
    ResourceSession s(g.game.image);
    s.Edit(c.keys);
    EXPECT_EQ(RowText(s.Shown(0), 22), c.row22);
    EXPECT_EQ(RowText(s.Shown(0), 23), c.row23);
    EXPECT_EQ(s.Bytes(), s.original());
  }
}

TEST(ResourceEditorTest, EachByteOfTheRecognitionTestMustHoldItsValue) {
  const struct {
    int offset;
    uint8_t value;
  } cases[] = {{-280, 1}, {-276, 255}, {35, 0}, {39, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    Game g;
    g.game.image.PutByte(g.player + c.offset, c.value);
    ResourceSession s(g.game.image);
    s.Edit({"Y", keys::kEsc});
    EXPECT_EQ(RowText(s.Shown(0), 22), kFirstMethodFailed);
    EXPECT_EQ(RowText(s.Shown(0), 23), Question("Arwen Stormhand"));
    EXPECT_EQ(s.Shown(1).Text(5, 44, 6), "  1500");
  }
}

TEST(ResourceEditorTest, NoOffersTheNextNameOnceAndOnlyOneEndedBeforeLsReg) {
  Game g;
  g.Put(g.decoy, std::string("Dex\0Kit", 7));
  g.game.image.PutWord(CounterOffset(g.decoy + 4, kAle), 777);
  {
    ResourceSession s(g.game.image);
    s.Edit({keys::kEsc, "n", "y", keys::kEsc});  // Esc means nothing at a question
    EXPECT_EQ(RowText(s.Shown(2), 22), "");
    EXPECT_EQ(RowText(s.Shown(2), 23), Question("Kit"));
    EXPECT_EQ(s.Shown(3).Text(5, 44, 6), "   777");
  }
  {
    ResourceSession s(g.game.image);
    EXPECT_EQ(s.Edit({"N", keys::kEsc, "N", " "}), EditOutcome::kFailed);
    EXPECT_EQ(RowText(s.Shown(3), 22), "Cannot find resources.");
    EXPECT_EQ(RowText(s.Shown(3), 23), kPressAnyKey);
    EXPECT_EQ(s.Bytes(), s.original());
  }
  // Without a second name, or with only one that runs into "LS_REG", the
  // first "N" ends the run.
  for (const bool runs_into_the_tag : {false, true}) {
    SCOPED_TRACE(runs_into_the_tag);
    Game lone;
    lone.RemovePlayerName();
    lone.Put(lone.decoy, "Dex");
    if (runs_into_the_tag) lone.Put(lone.reg_tag - 2, "Jo");
    ResourceSession s(lone.game.image);
    s.Edit({"N", " "});
    EXPECT_EQ(RowText(s.Shown(0), 23), Question("Dex"));
    EXPECT_EQ(RowText(s.Shown(1), 22), "Cannot find resources.");
    EXPECT_EQ(s.Bytes(), s.original());
  }
}

TEST(ResourceEditorTest, UpAndDownWrapRoundTheCountersAndOtherKeysKeepTheField) {
  const struct {
    std::vector<Key> moves;
    int counter;
  } cases[] = {
      {{}, kAle},
      {{keys::kDown}, kFame},
      {{keys::kUp}, kCrystals},
      {{keys::kUp, keys::kUp}, kGold},
      {{keys::kUp, keys::kDown}, kAle},
      {{keys::kDown, keys::kDown, keys::kDown, keys::kDown}, kAle},
      {{keys::kDown, keys::kLeft, keys::kRight, keys::kPgUp, keys::kPgDn}, kFame},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.moves.size() << " moves to " << c.counter);
    Game g;
    ResourceSession s(g.game.image);
    std::vector<Key> keys = c.moves;
    keys.insert(keys.end(), {"7", keys::kEnter, "Y"});
    s.Edit(keys);
    EXPECT_EQ(s.Bytes(), WithCounter(s.original(), g.player, c.counter, 7));
  }
}

TEST(ResourceEditorTest, EnterAndSOpenTheSaveQuestion) {
  for (const Key& save : {keys::kEnter, Key("s"), Key("S")}) {
    SCOPED_TRACE(save);
    Game g;
    ResourceSession s(g.game.image);
    s.Edit({"9", save, keys::kEsc, "y"});
    EXPECT_EQ(RowText(s.Shown(2), 22), "Do you want to save changes? (Y/N)");
    for (int row = 23; row <= 25; ++row) EXPECT_EQ(RowText(s.Shown(2), row), "");
    EXPECT_EQ(s.Bytes(), WithCounter(s.original(), g.player, kAle, 9));
  }
}

TEST(ResourceEditorTest, NothingIsWrittenWithoutYesAndTheNextRunReadsTheFileAgain) {
  Game g;
  ResourceSession s(g.game.image);
  EXPECT_EQ(s.Edit({"9", keys::kEnter, "n"}), EditOutcome::kLeft);
  EXPECT_EQ(s.Edit({keys::kDown, "5", keys::kEsc}), EditOutcome::kLeft);
  EXPECT_EQ(s.Bytes(), s.original());
  s.Edit({keys::kEsc});
  EXPECT_EQ(s.Shown(0).Text(5, 44, 6), "  1500");
  EXPECT_EQ(s.Shown(0).Text(6, 44, 6), "   300");
}

TEST(ResourceEditorTest, SavingWritesExactlyTheEightCounterBytes) {
  Game g;
  ResourceSession s(g.game.image);
  EXPECT_EQ(s.Edit({keys::kDown, "2", "5", keys::kUp, keys::kUp, "3", "1", "9", "9", "9",
                    keys::kEnter, "Y"}),
            EditOutcome::kSaved);
  const std::string expected =
      WithCounter(WithCounter(s.original(), g.player, kFame, 25), g.player, kCrystals, 31999);
  EXPECT_EQ(s.Bytes(), expected);
  // A successful save shows nothing more.
  EXPECT_EQ(RowText(s.screen(), 22), "Do you want to save changes? (Y/N)");
  EXPECT_EQ(RowText(s.screen(), 23), "");
}

TEST(ResourceEditorTest, AVisitedCounterIsHeldWithin0To32000) {
  Game g;
  g.game.image.PutWord(CounterOffset(g.player, kFame), 0xFFFF);
  ResourceSession s(g.game.image);
  // Each move out of a field beyond a limit first shows the limit.
  s.Edit({"4", "0", "0", "0", "0", keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter,
          "Y"});
  const std::string expected =
      WithCounter(WithCounter(s.original(), g.player, kAle, 32000), g.player, kFame, 0);
  EXPECT_EQ(s.Bytes(), expected);
}

TEST(ResourceEditorTest, AStoredNegativeCounterIsShownSoAndWrittenBackUnchanged) {
  Game g;
  g.game.image.PutWord(CounterOffset(g.player, kGold), 0x8000);
  g.game.image.PutWord(CounterOffset(g.player, kCrystals), 0xFFFF);
  ResourceSession s(g.game.image);
  s.Edit({keys::kEnter, "Y"});
  EXPECT_EQ(s.Shown(0).Text(7, 44, 6), "-32768");
  EXPECT_EQ(s.Shown(0).Text(8, 44, 6), "    -1");
  EXPECT_EQ(s.Bytes(), s.original());
}

TEST(ResourceEditorTest, EscOnACounterBeyondItsLimitsThenEnterStillAsksToSave) {
  Game g;
  g.game.image.PutWord(CounterOffset(g.player, kAle), 0xFFFF);
  ResourceSession s(g.game.image);
  // Esc discards the edit, but the field first shows the limit and waits for
  // another key; Enter then asks to save, and the stored -1 goes back as it was.
  EXPECT_EQ(s.Edit({keys::kEsc, keys::kEnter, "Y"}), EditOutcome::kSaved);
  EXPECT_EQ(RowText(s.Shown(2), 22), "Do you want to save changes? (Y/N)");
  EXPECT_EQ(s.Bytes(), s.original());
}

TEST(ResourceEditorTest, ACommitToAReplacedFileWritesNothingAndShowsNothingMore) {
  Game g;
  ResourceSession s(g.game.image);
  g.game.image.WriteTo(s.path() + ".new");
  testing::ReplaceFile(s.path(), s.path() + ".new");
  const std::string opened = s.path() + ".old";
  EXPECT_EQ(s.Edit({"5", keys::kEnter, "Y", " "}), EditOutcome::kFailed);
  EXPECT_EQ(ReadFileBytes(opened), s.original());
  EXPECT_EQ(s.Bytes(), s.original());
  EXPECT_EQ(RowText(s.Shown(3), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
  for (int row = 1; row <= Screen::kRows; ++row)
    EXPECT_EQ(s.screen().Row(row), s.Shown(3).Row(row));
}

TEST(ResourceEditorTest, ABlockReachingBeforeTheStartOfTheFileIsNeverWritten) {
  // A name 50 bytes into the file: its counters would lie at -53 to -16,
  // which read as 0, and the recognition bytes before it as well.
  testing::SaveGameImage image(1000, testing::Filler::kNonMatching);
  testing::PlaceTag(image, 0, "LS_PLR");
  image.PutText(50, "Ab");
  image.PutByte(85, 1);
  image.PutByte(89, 1);
  ResourceSession s(image, 0, 200);
  s.Edit({"7", keys::kEnter, "Y", " "});
  EXPECT_EQ(s.Shown(0).Text(5, 30, 20), "Ale:               0");
  EXPECT_EQ(RowText(s.Shown(3), 22), "The changes could not be written to the saved game:");
  EXPECT_EQ(s.Bytes(), s.original());
}

}  // namespace
}  // namespace sgedit
