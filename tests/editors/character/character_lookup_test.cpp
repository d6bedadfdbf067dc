// SPDX-License-Identifier: MIT

#include "editors/character/character_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "savegame/block_window.h"
#include "savegame/structure_scan.h"
#include "testing/savegame_builder.h"
#include "testing/scan_path_io.h"
#include "testing/test_support.h"
#include "vocabulary/name_tables.h"

namespace sgedit {
namespace {

using testing::BuildStandardGame;
using testing::Character;
using testing::GameOptions;
using testing::PlaceCharacter;
using testing::PlaceTag;
using testing::RowText;
using testing::SaveGameImage;
using testing::ScanPath;
using testing::ScanPathIo;
using testing::TempDir;

// Each text is typed one character at a time; extended keys stay whole.
std::vector<Key> Keys(std::initializer_list<Key> parts) {
  // Parts that are not extended are split whatever they hold, so a one-character control key comes
  // out as the single key it went in as and can be mixed freely with text.
  std::vector<Key> keys;
  for (const Key& part : parts) {
    if (keys::IsExtended(part)) {
      keys.push_back(part);
    } else {
      for (char c : part) keys.push_back(Key(1, c));
    }
  }
  return keys;
}

// Sets the name alone; the other members keep the defaults of Character, which is enough for the
// search tests, since they look at names and not at the records behind them.
Character Named(std::string name) {
  Character character;
  character.name = std::move(name);
  return character;
}

// A console on the typed keys that records every screen and progress row.
struct Session : testing::ScriptedConsole {
  // Queues the keys in the order given, before the code under test runs. Whatever it does not read
  // stays in the queue, which is how the tests check where an input ended.
  explicit Session(const std::vector<Key>& typed) {
    for (const Key& key : typed) keys.Add(key);
  }
};

// The prompt is 20 characters long, so with the input field starting at column 25 four blanks lie
// between them. The expected rows below are put together from that.
const std::string kNamePrompt = "Enter character name";
const std::string kNameHint = "Search is case sensitive and requires the entire name.";

// Each case types into a field that holds 20 characters. A further character pushes out the
// leftmost one for good: of 22 letters A to V the field keeps C to V, and a backspace then leaves
// C to U, 19 letters, with B not returning. The long inputs leave out the letter X, because it
// cancels the entry.
TEST(CharacterLookupTest, NameFieldFillsFromTheRightAndKeepsTheLastTwentyCharacters) {
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::string name;
    // Keys still queued after the entry returns. It is 4 when x follows "Ald", as "ric" and Enter
    // are then never read, and 0 in the other cases.
    size_t keys_left = 0;
  } cases[] = {
      {"plain", Keys({"Aldric", keys::kEnter}), "Aldric"},
      {"outer blanks dropped", Keys({"  Al dric  ", keys::kEnter}), "Al dric"},
      {"25 typed", Keys({"ABCDEFGHIJKLMNOPQRSTUVWYZ", keys::kEnter}), "FGHIJKLMNOPQRSTUVWYZ"},
      {"backspace drops the rightmost", Keys({"Aldricc", keys::kBackspace, keys::kEnter}),
       "Aldric"},
      {"scrolled-out characters do not come back",
       Keys({"ABCDEFGHIJKLMNOPQRSTUV", keys::kBackspace, keys::kEnter}), "CDEFGHIJKLMNOPQRSTU"},
      {"backspace on an empty field",
       Keys({keys::kBackspace, "Mo", keys::kBackspace, keys::kBackspace, keys::kBackspace, "Sy",
             keys::kEnter}),
       "Sy"},
      {"Esc is a character", Keys({"Ald", keys::kEsc, "ric", keys::kEnter}), "Ald\x1bric"},
      {"extended keys ignored",
       Keys({"Ald", keys::kUp, keys::kLeft, keys::kPgDn, keys::Extended(59), "ric", keys::kEnter}),
       "Aldric"},
      {"code page 437 bytes", Keys({"Ren\x82\x65", keys::kEnter}), "Ren\x82\x65"},
      {"x cancels", Keys({"Ald", "x", "ric", keys::kEnter}), "", 4},
      {"X cancels", Keys({"Ald", "X", "ric", keys::kEnter}), "", 4},
      {"Enter on an empty field", Keys({keys::kEnter}), ""},
      {"only blanks", Keys({"   ", keys::kEnter}), ""},
  };
  for (const auto& c : cases) {
    Session session(c.keys);
    CharacterLookup lookup;
    // A name from an earlier entry must not survive, not even when the user cancels or enters
    // nothing; the cases that expect an empty name rely on this line to prove it.
    lookup.CharacterName = "Stale";
    EnterCharacterName(session.console, lookup);
    EXPECT_EQ(lookup.CharacterName, c.name) << c.what;
    EXPECT_EQ(session.keys.Remaining(), c.keys_left) << c.what;
  }
}

// One frame is recorded before each key is read, so the four keys give four frames: the empty
// field, then the field after "A", after "b" and after the backspace. Text is right-aligned, which
// puts a lone "A" in column 44.
TEST(CharacterLookupTest, NameFieldIsHighlightedAtRow22Column25OverAFreshFrame) {
  Session session(Keys({"A", "b", keys::kBackspace, keys::kEnter}));
  // Text in the middle of the screen and on the progress row stands in for what an earlier screen
  // left. Both must be gone in the first frame already, and the loop checks it on every frame.
  session.console.screen.PrintAt(10, 10, "left over");
  session.console.screen.PrintAt(24, 1, "Searching for LS_REG.");
  CharacterLookup lookup;
  EnterCharacterName(session.console, lookup);
  const std::vector<std::string> fields = {std::string(20, ' '), std::string(19, ' ') + "A",
                                           std::string(18, ' ') + "Ab", std::string(19, ' ') + "A"};
  // An assertion and not an expectation, because the loop indexes the frames by the position in
  // fields.
  ASSERT_EQ(session.recorder.frames.size(), fields.size());
  for (size_t i = 0; i < fields.size(); ++i) {
    const Screen& screen = session.recorder.frames[i];
    EXPECT_EQ(screen.Text(22, 1, 24), kNamePrompt + "    ") << i;
    EXPECT_EQ(screen.Text(22, 25, 20), fields[i]) << i;
    // The highlight covers columns 25 to 44, all 20 cells, even where the field is blank. The
    // cells on either side, 24 and 45, must keep the normal colour.
    for (int col = 25; col < 45; ++col) EXPECT_EQ(screen.At(22, col).colour, screen.Highlight());
    EXPECT_EQ(screen.At(22, 24).colour, screen.Normal());
    EXPECT_EQ(screen.At(22, 45).colour, screen.Normal());
    EXPECT_EQ(RowText(screen, 23), kNameHint);
    EXPECT_EQ(RowText(screen, 24), "");
    EXPECT_EQ(screen.Text(10, 10, 9), std::string(9, ' '));
    EXPECT_EQ(screen.At(1, 1).glyph, 201);  // the frame's corner
  }
}

// Holds what a search needs and carries it from step to step: opening a game fills records_ with
// the tag positions, FindCharacter searches between them, and lookup_ keeps the name and position
// found. A test has to open a game before it calls Find, as the search range comes from records_.
class CharacterLookupSearchTest : public ::testing::Test {
 protected:
  // Writes the image, opens it and locates its tags, as the shell does before
  // the menu.
  void Open(const SaveGameImage& image) { OpenWith(save_, image); }
  // Takes the SaveGame as a parameter so that a test can bring one built on a particular read
  // path, while records_ stays shared and is filled by the latest scan. A failed assertion here
  // returns from this helper only; the calling test goes on.
  void OpenWith(SaveGame& save, const SaveGameImage& image) {
    image.WriteTo(Path());
    ASSERT_EQ(save.OpenSaveGame(Path()), std::nullopt);
    ASSERT_TRUE(testing::ScanAccepted(save, records_));
  }
  std::string Path() const { return dir_.Path("GAME.SAV"); }

  // Gathers all that one search leaves behind, copied out so that it can be checked after the
  // console session is gone.
  struct Outcome {
    int32_t pos = 0;  // as the lookup keeps it
    std::optional<int32_t> found;
    std::vector<std::string> message_rows;
    std::vector<std::string> progress;
    size_t keys_left = 0;
  };

  // Searches the fixture's own game; FindIn does the same for a game opened through OpenWith.
  Outcome Find(const std::vector<Key>& keys) { return FindIn(save_, keys); }
  Outcome FindIn(SaveGame& save, const std::vector<Key>& keys) {
    Session session(keys);
    // A position no test expects. When a search finds nothing, the 0 seen afterwards must have
    // been written by the search itself and cannot be a value left by the case before.
    lookup_.CharacterPos = 4711;  // from an earlier search
    const std::optional<int32_t> found = FindCharacter(session.console, save, records_, lookup_);
    return {lookup_.CharacterPos, found, session.MessageRows(), session.recorder.progress_rows,
            session.keys.Remaining()};
  }

  // Members are destroyed in reverse order, so save_ goes before the directory that holds its
  // file.
  TempDir dir_;
  SaveGame save_;
  LocatedRecords records_;
  CharacterLookup lookup_;
};

// The file is three blocks of 1,048,576 bytes, with names set where a search that reads block by
// block could slip: across a boundary, right before one, and beyond the tag that ends the range.
// In the table a position of 0 means that nothing is found.
TEST_F(CharacterLookupSearchTest, FindsTheFirstOccurrenceFollowedByAZeroByte) {
  constexpr size_t kBlock = 1 << 20;
  GameOptions options;
  options.size = 3 * kBlock;
  auto game = BuildStandardGame(options);
  SaveGameImage& image = game.image;
  const auto& layout = game.layout;
  // The standard party: Aldric, Morwen, Thorin Oakbeard, Sylwen.
  const size_t aldric = layout.character_names[0];
  // The position of the whole name "Thorin Oakbeard". "Thorin " takes seven bytes, so "Oakbeard"
  // on its own is found at thorin + 7.
  const size_t thorin = layout.character_names[2];
  PlaceCharacter(image, 300000, Named("Quentin"));
  // "Quentin" at 300000 starts with the same letter but goes on with "u", so a search for "Q" has
  // to pass it and stop here, where a zero byte follows at once.
  PlaceCharacter(image, 300200, Named("Q"));
  PlaceCharacter(image, 300400, Named("Balkoth"));
  // Differs from the name 200 bytes earlier only in the case of its first letter, so finding this
  // offset shows that the comparison is case sensitive.
  PlaceCharacter(image, 300600, Named("balkoth"));
  PlaceCharacter(image, 400000, Named("Ren\x82\x65"));
  PlaceCharacter(image, 500000, Named("Aldric"));  // a later occurrence
  // A near miss, with the same first and last letter, just before the name.
  PlaceCharacter(image, 600325, Named("Elia"));
  PlaceCharacter(image, 600320, Named("Eila"));
  // Five bytes, "Cross", lie in the first block and the rest in the second. "Crossing " is nine
  // bytes long, which puts "Kestrel" at kBlock - 5 + 9 = kBlock + 4, wholly inside the second
  // block.
  PlaceCharacter(image, kBlock - 5, Named("Crossing Kestrel"));
  // Its zero byte opens the next block.
  PlaceCharacter(image, 2 * kBlock - 8, Named("Edgewise"));
  // Lies behind the tag at which the search ends, so the name is in the file and still must not be
  // found.
  PlaceCharacter(image, layout.use_tag + 1000, Named("Latecomer"));
  Open(image);
  // Makes sure that the scan found the tag where the builder placed it; the cases on the end of
  // the range mean nothing otherwise.
  ASSERT_EQ(records_.UseTagPos, static_cast<int32_t>(layout.use_tag));

  const struct {
    const char* typed;
    size_t pos;
  } cases[] = {
      {"Aldric", aldric},
      {"  Aldric ", aldric},
      {"Thorin Oakbeard", thorin},
      {"Thorin", 0},             // followed by a blank, not a zero byte
      {"Oakbeard", thorin + 7},  // the byte before a match is not looked at
      {"aldric", 0},
      {"ALDRIC", 0},
      {"Gandalf", 0},
      {"Q", 300200},
      {"balkoth", 300600},
      {"Ren\x82\x65", 400000},
      {"Elia", 600325},
      {"Crossing Kestrel", kBlock - 5},
      {"Edgewise", 2 * kBlock - 8},
      {"Kestrel", kBlock + 4},
      {"LS_USE", layout.use_tag},  // starts on the last offset searched
      {"LS_US", 0},
      {"Latecomer", 0},  // after the tag
  };
  // The position is checked twice, as kept in lookup_ and as returned: 0 in the one has to go with
  // an empty optional in the other.
  for (const auto& c : cases) {
    const Outcome outcome = Find(Keys({c.typed, keys::kEnter}));
    EXPECT_EQ(outcome.pos, static_cast<int32_t>(c.pos)) << c.typed;
    EXPECT_EQ(outcome.found,
              c.pos == 0 ? std::nullopt : std::optional<int32_t>(static_cast<int32_t>(c.pos)))
        << c.typed;
    EXPECT_EQ(outcome.keys_left, 0u) << c.typed;
  }
}

// The game does hold a character of the refused name, so a position of 0 comes from the refusal
// and not from a search without a match. The blank and the cancelled entry end before the search
// as well, which the empty progress list confirms.
TEST_F(CharacterLookupSearchTest, RefusedCancelledAndBlankNamesAreNotSearched) {
  GameOptions options;
  options.characters = {{"Balkoth", 29, 40, 100, {}}};
  auto game = BuildStandardGame(options);
  Open(game.image);
  const std::string field_row = kNamePrompt + std::string(4, ' ');
  // The refusal replaces the prompt and the hint and waits for a key. That is why the two
  // protected cases type one more key after Enter, and any left-over key would show in keys_left.
  const std::vector<std::string> kRefused = {"Editing Balkoth is not allowed.",
                                             "Press any key to continue", "", ""};
  const struct {
    const char* what;
    std::vector<Key> keys;
    std::vector<std::string> rows;
  } cases[] = {
      {"protected name", Keys({"Balkoth", keys::kEnter, " "}), kRefused},
      {"protected name with blanks", Keys({" Balkoth  ", keys::kEnter, keys::kEsc}), kRefused},
      {"blank", Keys({"  ", keys::kEnter}), {kNamePrompt, kNameHint, "", ""}},
      {"cancelled",
       Keys({"Bal", "x"}),
       {field_row + std::string(17, ' ') + "Bal", kNameHint, "", ""}},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Find(c.keys);
    EXPECT_EQ(outcome.pos, 0) << c.what;
    EXPECT_EQ(outcome.found, std::nullopt) << c.what;
    EXPECT_EQ(outcome.message_rows, c.rows) << c.what;
    EXPECT_TRUE(outcome.progress.empty()) << c.what;
    EXPECT_EQ(outcome.keys_left, 0u) << c.what;
  }
}

// The search as the format describes it, one byte at a time: the oracle the
// block-reading search is held to.
struct Reference {
  int32_t pos = 0;
  std::vector<std::string> progress;
};

// Tries each offset from "from" to "last", both included, and returns at the first match. A match
// may start at "last" and reach beyond it, as the tag's own name does. A position of 0 means no
// match.
Reference ReferenceFind(const std::vector<uint8_t>& file, int64_t from, int64_t last,
                        const std::string& name) {
  const auto length = static_cast<int64_t>(file.size());
  // Offsets outside the file read as zero, so a name that ends with the file's last byte still
  // counts as followed by a zero byte.
  auto byte = [&](int64_t p) -> uint8_t { return p >= 0 && p < length ? file[p] : 0; };
  Screen screen;
  Reference out;
  std::string progress = "Searching for " + name;
  const auto size = static_cast<int64_t>(name.size());
  for (int64_t p = from; p <= last; ++p) {
    // Offset p is the byte number p + 1, so the first dot belongs to offset 49999. The dot comes
    // before the comparison: a name that starts on a progress point is found with its dot already
    // shown.
    if ((p + 1) % 50000 == 0) {
      progress += '.';
      screen.PrintAt(24, 1, progress);
      out.progress.push_back(RowText(screen, 24));
    }
    // The casts matter for names with bytes above 0x7F: where char is signed, 0x82 would become
    // -126 and never equal the file's 130.
    if (byte(p) != static_cast<uint8_t>(name[0])) continue;
    // Counts on from the second character, the first being matched already. A name of one
    // character skips the loop and goes straight to the zero byte test.
    int64_t i = 1;
    while (i < size && byte(p + i) == static_cast<uint8_t>(name[i])) ++i;
    if (i < size) continue;
    if (byte(p + size) == 0) {
      out.pos = static_cast<int32_t>(p);
      return out;
    }
  }
  return out;
}

// A name of random bytes that the name field lets through whole.
std::string RandomName(uint64_t& state, size_t length) {
  // Steps a linear congruential generator and takes the top byte of its state, the best mixed one.
  // The state is the caller's, so the next call goes on with other bytes. Blanks, backspace, Enter
  // and x would be trimmed or acted on by the name field, and a zero byte ends a name in the file;
  // such bytes are dropped without counting towards the length.
  std::string name;
  while (name.size() < length) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    const auto b = static_cast<char>(state >> 56);
    if (b == 0 || b == ' ' || b == '\b' || b == '\r' || b == 'X' || b == 'x') continue;
    name += b;
  }
  return name;
}

// Compares position and progress rows with the reference on six random files, with odd seeds on
// the plain read path and even seeds on the mapped one. The file grows by 250,000 bytes with each
// seed, which moves its end relative to the blocks.
TEST_F(CharacterLookupSearchTest, BlockSearchMatchesTheByteByByteSearchOnRandomFiles) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    const ScanPath scan_path = seed % 2 == 0 ? ScanPath::kMapped : ScanPath::kRead;
    // Declared before the SaveGame that reads through it, so that it is destroyed after it.
    ScanPathIo io(scan_path);
    SaveGame save(io);
    GameOptions options;
    options.size = kBlockSize + 300'000 + 250'000 * seed;
    options.filler = testing::Filler::kRandom;
    options.seed = seed;
    auto game = BuildStandardGame(options);
    // Around the first block boundary, on a progress point, and ending right
    // before the tag.
    const size_t near_boundary = kBlockSize - 2 - seed;
    // The start moves back one byte with each seed. With seed 1 three letters lie before the
    // boundary; with seed 5 the whole name does and its zero byte opens the next block; with seed
    // 6 the zero byte is the last one of the first block.
    PlaceCharacter(game.image, near_boundary, Named("Mirelle"));
    PlaceCharacter(game.image, 999'999, Named("Dotty"));
    PlaceCharacter(game.image, game.layout.use_tag - 9, Named("Lastborn"));
    OpenWith(save, game.image);
    ASSERT_EQ(records_.UseTagPos, static_cast<int32_t>(game.layout.use_tag));

    // Seeding the names from the file's seed makes a failure repeatable. The elements of a braced
    // list are evaluated from left to right, so the four calls to RandomName take the state in a
    // fixed order.
    uint64_t state = seed;
    const std::vector<std::string> names = {"Mirelle",
                                            "Dotty",
                                            "Lastborn",
                                            "irelle",
                                            "Nobody",
                                            "Abcdefghijklmnopqrst",
                                            RandomName(state, 1),
                                            RandomName(state, 1),
                                            RandomName(state, 2),
                                            RandomName(state, 3)};
    for (const std::string& name : names) {
      const Reference expected =
          ReferenceFind(game.image.bytes(), records_.SprTagPos, records_.UseTagPos, name);
      const Outcome outcome = FindIn(save, Keys({name, keys::kEnter}));
      EXPECT_EQ(outcome.pos, expected.pos) << seed << " " << name << " " << NameOf(scan_path);
      EXPECT_EQ(outcome.progress, expected.progress) << seed << " " << name;
    }
  }
}

// The file is cut after it was opened and scanned, so the recorded tags point beyond its new end.
// Both read paths must report this as a read failure, and the search must give no position.
TEST_F(CharacterLookupSearchTest, AFileThatBecameShorterFailsTheSearchsReads) {
  GameOptions options;
  options.size = 3 * kBlockSize;
  options.filler = testing::Filler::kRandom;
  auto game = BuildStandardGame(options);
  PlaceCharacter(game.image, game.layout.use_tag - 9, Named("Lastborn"));
  for (const ScanPath scan_path : {ScanPath::kMapped, ScanPath::kRead}) {
    ScanPathIo io(scan_path);
    SaveGame save(io);
    // Writes the full image again, so the second path does not start with the file the first one
    // left cut short.
    OpenWith(save, game.image);
    std::filesystem::resize_file(testing::PathOf(Path()), kBlockSize + 1000);
    const Outcome outcome = FindIn(save, Keys({"Lastborn", keys::kEnter}));
    EXPECT_EQ(outcome.pos, 0) << NameOf(scan_path);
    EXPECT_EQ(save.ReadFailure(), platform::kFileBecameShorter) << NameOf(scan_path);
  }
}

// Progress falls on offsets p where p + 1 is a multiple of 50000. With the tag at 199998 the
// search stops one offset short of such a point; at 199999 it reaches one, and at 249999 two.
TEST_F(CharacterLookupSearchTest, ShowsADotWhereverAByteCountReachesAMultipleOf50000) {
  const struct {
    size_t use_tag;
    const char* name;
    int32_t pos;
    std::vector<std::string> progress;
  } cases[] = {
      {199'998, "Nobody", 0, {}},
      // The tag's own offset is searched, so its progress point too.
      {199'999, "Nobody", 0, {"Searching for Nobody."}},
      {199'999, "LS_USE", 199'999, {"Searching for LS_USE."}},
      {249'999, "Nobody", 0, {"Searching for Nobody.", "Searching for Nobody.."}},
  };
  for (const auto& c : cases) {
    const SaveGameImage image = testing::TagsOnlyGame(c.use_tag);
    Open(image);
    const Outcome outcome = Find(Keys({c.name, keys::kEnter}));
    EXPECT_EQ(outcome.pos, c.pos) << c.use_tag << " " << c.name;
    EXPECT_EQ(outcome.progress, c.progress) << c.use_tag << " " << c.name;
    // Row 24, the third message row, still shows the last progress text when the search has
    // returned.
    EXPECT_EQ(outcome.message_rows[2], c.progress.empty() ? "" : c.progress.back());
  }
}

// Adds the name tables that ValidateCharacter needs to turn a class code into a faith and a class;
// opening and searching are inherited.
class CharacterLookupValidateTest : public CharacterLookupSearchTest {
 protected:
  NameTables names_ = [] {
    NameTables tables;
    BuildNameTables(tables);
    return tables;
  }();
};

// The party's numbers are the class code, the hit points and the experience. Experience is read as
// a signed 16-bit word, so 0x8000 gives -32768 and 0xFFFF gives -1, while hit points are an
// unsigned byte and 255 stays 255.
TEST_F(CharacterLookupValidateTest, ReadsTheRecordAndTurnsItsClassCodeIntoFaithAndClass) {
  const std::vector<Character> party = {
      {"Morgana", 0, 25, 800, {}},    {"Lordling", 116, 255, 0x7FFF, {}},
      {"Aerin", 111, 1, 0x8000, {}},  {"Brannoc", 96, 0, 0xFFFF, {}},
      {"Oddity", 25, 30, 0x1234, {}}, {"Glitch", 255, 7, 5, {}},
      {"Vesper", 200, 9, 9, {}},      {"Vesper", 29, 9, 9, {}},
  };
  GameOptions options;
  options.characters = party;
  auto game = BuildStandardGame(options);
  Open(game.image);
  // The messages are printed over the search screen without clearing it. The first, 45 characters
  // long, covers the whole prompt and field, which end at column 44. "Press any key to continue"
  // covers only the first 25 characters of the hint, so the rest of the hint stays behind it.
  const std::vector<std::string> kInvalid = {
      "This does not appear to be a valid character.",
      "Press any key to continue" + std::string("and requires the entire name."), "", ""};
  const struct {
    const char* name;
    size_t record;  // index into the party
    bool valid;
    int16_t faith;
    int16_t class_index;
    int32_t experience;
    int16_t hit_points;
  } cases[] = {
      {"Morgana", 0, true, 2, 1, 800, 25},
      {"Lordling", 1, true, 1, 5, 32767, 255},
      {"Aerin", 2, true, 8, 6, -32768, 1},
      {"Brannoc", 3, true, 7, 5, -1, 0},
      {"Oddity", 4, false, 0, 0, 0, 0},
      {"Glitch", 5, false, 0, 0, 0, 0},
      // The first occurrence decides, even when its record is not valid.
      {"Vesper", 6, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // As the shell runs them: the search, then the check on the same screen.
    std::vector<Key> typed = Keys({c.name, keys::kEnter});
    // A record that is not valid brings up a message that waits for a key; a valid one must not
    // read any.
    if (!c.valid) typed.push_back(" ");
    Session session(typed);
    // The returned position is not needed here: ValidateCharacter takes it from lookup_, where the
    // search stored it.
    FindCharacter(session.console, save_, records_, lookup_);
    ASSERT_EQ(lookup_.CharacterPos, static_cast<int32_t>(game.layout.character_names[c.record]))
        << c.name;
    const std::optional<UnitFields> unit =
        ValidateCharacter(session.console, save_, names_, lookup_);
    ASSERT_EQ(unit.has_value(), c.valid) << c.name;
    if (unit) {
      EXPECT_EQ(unit->UnitFaith, c.faith) << c.name;
      EXPECT_EQ(unit->UnitClass, c.class_index) << c.name;
      EXPECT_EQ(unit->UnitExperience, c.experience) << c.name;
      EXPECT_EQ(unit->UnitHitPoints, c.hit_points) << c.name;
    }
    EXPECT_EQ(session.keys.Remaining(), 0u) << c.name;
    // The search passed offset 199999, so its progress stays on row 24.
    const std::string progress = "Searching for " + std::string(c.name) + ".";
    // The name ends in column 44, so its blanks are the four after the prompt and the unused part
    // of the 20 cells: 4 + 20 - 7 = 17 for "Morgana".
    const std::string field_row =
        kNamePrompt + std::string(4 + 20 - std::string(c.name).size(), ' ') + c.name;
    const std::vector<std::string> rows =
        c.valid ? std::vector<std::string>{field_row, kNameHint, progress, ""}
                : std::vector<std::string>{kInvalid[0], kInvalid[1], progress, ""};
    EXPECT_EQ(session.MessageRows(), rows) << c.name;
  }
}

}  // namespace
}  // namespace sgedit
