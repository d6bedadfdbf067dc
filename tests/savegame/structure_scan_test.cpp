// SPDX-License-Identifier: MIT

#include "savegame/structure_scan.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "savegame/block_scan.h"
#include "shell/structure_check.h"
#include "testing/reference_scan.h"
#include "testing/savegame_builder.h"
#include "testing/scan_path_io.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::BuildStandardGame;
using testing::GameOptions;
using testing::PlaceBuildingRecord;
using testing::PlaceCityRecord;
using testing::PlaceTag;
using testing::RowText;
using testing::SaveGameImage;
using testing::ScanPath;
using testing::ScanPathIo;
using testing::TempDir;

// Holds the structure scan to two kinds of expectation: values written out in the tests, and what
// a byte-by-byte reference scan gives for the same bytes. The fixture's Scan writes an image to a
// temporary directory, runs the console check on it with one scripted key and gathers the result
// in this struct. ReferenceScan replays the reference's searches onto a Screen of its own and
// fills the same struct, so the two can be compared field by field. Some tests leave that helper
// aside and call ScanSaveGame or CheckSaveGame themselves, to look at the verdict, to open a huge
// file or to use I/O that fails or shrinks the file. Tests that scan repeatedly overwrite one
// GAME.SAV, so a test that opens it directly sees what the last write left.
struct ScanOutcome {
  bool accepted = false;
  LocatedRecords records;
  std::vector<std::string> message_rows;  // rows 22 to 25
  std::vector<std::string> progress;
  int mappings = 0;
};

// The position tables are compared whole, so a slot that one scan located and the other left at 0
// counts as a difference. EXPECT rather than ASSERT lets one run report each field that differs.
void ExpectSameRecords(const LocatedRecords& a, const LocatedRecords& b) {
  EXPECT_EQ(a.SprTagPos, b.SprTagPos);
  EXPECT_EQ(a.UseTagPos, b.UseTagPos);
  EXPECT_EQ(a.PlrTagPos, b.PlrTagPos);
  EXPECT_EQ(a.RegTagPos, b.RegTagPos);
  EXPECT_EQ(a.CityPos, b.CityPos);
  EXPECT_EQ(a.BuildingLevelPos, b.BuildingLevelPos);
  EXPECT_EQ(a.TrainingPos, b.TrainingPos);
}

// Turns records into pairs, which the standard library can compare and GoogleTest can print, so
// AcceptedRecord needs neither for EXPECT_EQ. The order of the records is kept and therefore
// counts in the comparison.
std::vector<std::pair<int32_t, uint8_t>> Flat(const std::vector<AcceptedRecord>& records) {
  std::vector<std::pair<int32_t, uint8_t>> flat;
  for (const AcceptedRecord& r : records) flat.emplace_back(r.pos, r.faith_byte);
  return flat;
}

// What --check reports of a scan beyond its records.
void ExpectSameVerdict(const ScanVerdict& a, const ScanVerdict& b) {
  EXPECT_EQ(a.result, b.result);
  EXPECT_EQ(a.missing_tag, b.missing_tag);
  EXPECT_EQ(a.searched_from, b.searched_from);
  // A city must agree in its position, its faith byte and its place in the list; a record accepted
  // by one scan only makes the lists differ in length.
  EXPECT_EQ(Flat(a.cities), Flat(b.cities));
  EXPECT_EQ(Flat(a.building_groups), Flat(b.building_groups));
  EXPECT_EQ(a.building_records, b.building_records);
}

// GoogleTest builds a new fixture object for each test, so no test sees files left by another.
class StructureScanTest : public ::testing::Test {
 protected:
  // Goes through CheckSaveGame rather than the bare scan, so one call covers the records, the
  // messages, the progress text and the key handling. The scan path selects whether the file is
  // mapped or read.
  ScanOutcome Scan(const SaveGameImage& image, ScanPath scan_path = ScanPath::kMapped) {
    const std::string path = dir_.Path("GAME.SAV");
    image.WriteTo(path);
    // Declared before the SaveGame that uses it, so it is destroyed after it.
    ScanPathIo io(scan_path);
    SaveGame save(io);
    EXPECT_EQ(save.OpenSaveGame(path), std::nullopt);
    // One key is enough for the single wait that a rejection makes; a scan that wrongly waited on
    // acceptance would use it up and fail the check on the remaining keys.
    testing::ScriptedKeys keys{" "};
    testing::ScreenRecorder recorder;
    Console console(keys, &recorder);
    ScanOutcome outcome;
    outcome.accepted = CheckSaveGame(console, save, outcome.records);
    // Row 22 becomes index 0 and row 25 index 3, which is how tests that look at a single message
    // row address it.
    for (int row = 22; row <= 25; ++row)
      outcome.message_rows.push_back(RowText(console.screen, row));
    outcome.progress = recorder.progress_rows;
    outcome.mappings = io.Mappings();
    // A rejection waits for its key; an acceptance reads none.
    EXPECT_EQ(keys.Remaining(), outcome.accepted ? 1u : 0u);
    return outcome;
  }

  TempDir dir_;
};

// What the screen shows of a scan that went as the byte-by-byte reference
// scan went: the oracle the block-reading scan is held to. A search shows a
// dot for every examined byte whose count from the file's start is a multiple
// of 50000.
ScanOutcome ReferenceScan(const std::vector<uint8_t>& file) {
  // The reference supplies the verdict, the records and the stretch each search covered; the rest
  // of this function only turns those into screen rows. A change to the messages or the progress
  // display has to be made here too, or the comparisons fail.
  const testing::ReferenceOutcome reference = testing::ReferenceScan(file);
  Screen screen;
  ScanOutcome out;
  out.accepted = reference.Accepted();
  out.records = reference.records;
  screen.ClearMessageRows();
  screen.PrintAt(22, 1, "Checking File Structure.");
  if (reference.verdict.result == ScanResult::kNoMap) {
    screen.PrintAt(23, 1, "Map could not be found.");
    screen.PrintAt(24, 1, "Press any key to continue");
  } else {
    screen.PrintAt(23, 1, "LS_MAP found.");
  }
  constexpr int64_t kDotEvery = 50000;
  for (const testing::ReferenceSearch& search : reference.searches) {
    // The "LS_REG" search starts on cleared rows, which removes the heading in row 22 and the
    // earlier "found" messages.
    if (search.tag == "LS_REG") screen.ClearMessageRows();
    std::string progress = "Searching for " + std::string(search.tag);
    // Blanks the row first, because a new search starts with a shorter text than the dots of the
    // previous one may have left there.
    screen.PrintAt(24, 1, std::string(79, ' '));
    // The byte at offset n is number n + 1, so the first dot belongs to the first multiple of
    // 50000 above search.from. From 199999 this gives (3 + 1) * 50000 = 200000, the very byte the
    // search starts on; from 200000 it gives 250000. The end is inclusive: a search whose count
    // stops exactly on a multiple still shows that dot.
    for (int64_t count = (search.from / kDotEvery + 1) * kDotEvery; count <= search.end;
         count += kDotEvery) {
      progress += '.';
      screen.PrintAt(24, 1, progress);
      // Stores the row once per dot and reads it back from the screen, so the text is clipped at
      // the row's end just as the user would see it.
      out.progress.push_back(RowText(screen, 24));
    }
    // A position of 0 stands for a tag that was not found.
    if (search.found != 0) screen.PrintAt(23, 1, std::string(search.tag) + " found.");
  }
  // Comes after the searches because it wipes what they wrote: a rejected structure leaves no
  // "found" message behind.
  if (reference.verdict.result == ScanResult::kWrongStructure) {
    screen.ClearMessageRows();
    screen.PrintAt(22, 1, "File does not have correct structure.");
    screen.PrintAt(23, 1, "Press any key to continue");
  }
  for (int row = 22; row <= 25; ++row) out.message_rows.push_back(RowText(screen, row));
  return out;
}

TEST_F(StructureScanTest, AcceptsAStandardGameAndLocatesEveryRecord) {
  const auto game = BuildStandardGame();
  const auto& layout = game.layout;
  const ScanOutcome outcome = Scan(game.image);
  ASSERT_TRUE(outcome.accepted);
  const LocatedRecords& r = outcome.records;
  EXPECT_EQ(r.SprTagPos, 196644);
  EXPECT_EQ(r.UseTagPos, static_cast<int32_t>(layout.use_tag));
  EXPECT_EQ(r.PlrTagPos, static_cast<int32_t>(layout.plr_tag));
  EXPECT_EQ(r.RegTagPos, static_cast<int32_t>(layout.reg_tag));
  // Slots count faiths from 1, while the layout's list counts from 0.
  for (int f = 1; f <= 8; ++f)
    EXPECT_EQ(r.CityPos[f], static_cast<int32_t>(layout.city_markers[f - 1]));
  for (int g = 0; g < 8; ++g) {
    // Building records come in groups of four, one faith to a group. Group g owns markers 4 * g to
    // 4 * g + 3, so marker(3) of group 1 is building_markers[7]. The faith list counts from 0, the
    // slots from 1.
    const int f = testing::kBuildingGroupFaiths[g] + 1;
    const auto marker = [&](int i) {
      return static_cast<int32_t>(layout.building_markers[4 * g + i]);
    };
    // The third record of a group is building 4, which has no training value.
    EXPECT_EQ(r.BuildingLevelPos[1][f], marker(0) + 20);
    EXPECT_EQ(r.BuildingLevelPos[2][f], marker(1) + 20);
    EXPECT_EQ(r.BuildingLevelPos[3][f], marker(3) + 20);
    EXPECT_EQ(r.BuildingLevelPos[4][f], marker(2) + 20);
    // Records every 112 bytes: the training value stands 81 bytes after each marker.
    EXPECT_EQ(r.TrainingPos[1][f], marker(0) + 81);
    EXPECT_EQ(r.TrainingPos[2][f], marker(1) + 81);
    EXPECT_EQ(r.TrainingPos[3][f], marker(3) + 81);
  }
  // Row 22 is empty because the rows are cleared when the "LS_REG" search begins, and only the
  // "found" message is written after that.
  EXPECT_EQ(outcome.message_rows, (std::vector<std::string>{"", "LS_REG found.", "", ""}));
}

TEST_F(StructureScanTest, RejectsFilesWithoutTheirTagsInOrder) {
  // The cases take their offsets from this build but change fresh ones, so they rely on the
  // builder giving the same layout each time.
  const auto layout = BuildStandardGame().layout;
  const std::vector<std::string> kNoMap = {"Checking File Structure.", "Map could not be found.",
                                           "Press any key to continue", ""};
  // The heading "Checking File Structure." is gone here, unlike in the rows for a missing map,
  // since this rejection clears the rows before it prints.
  const std::vector<std::string> kBadStructure = {"File does not have correct structure.",
                                                  "Press any key to continue", "", ""};
  // The offsets of the map cases follow from the tag's place: 196644 + 5 = 196649 is its last
  // letter, and a file of 196648 bytes keeps only its first four.
  const struct {
    const char* what;
    std::function<void(SaveGameImage&)> change;
    std::vector<std::string> rows;
  } cases[] = {
      {"no LS_SPR", [](SaveGameImage& i) { i.PutByte(196649, 'X'); }, kNoMap},
      {"cut inside the tag", [](SaveGameImage& i) { i.Truncate(196648); }, kNoMap},
      {"cut before the map ends", [](SaveGameImage& i) { i.Truncate(150000); }, kNoMap},
      {"no LS_USE", [&](SaveGameImage& i) { i.Zero(layout.use_tag, 6); }, kBadStructure},
      {"no LS_PLR", [&](SaveGameImage& i) { i.Zero(layout.plr_tag, 6); }, kBadStructure},
      {"no LS_REG", [&](SaveGameImage& i) { i.Zero(layout.reg_tag, 6); }, kBadStructure},
      {"LS_REG before LS_PLR",
       [&](SaveGameImage& i) {
         // Both tags are present, only exchanged. The "LS_PLR" search runs on to the later one,
         // and the "LS_REG" search does not go back to the one it passed.
         PlaceTag(i, layout.plr_tag, "LS_REG");
         PlaceTag(i, layout.reg_tag, "LS_PLR");
       },
       kBadStructure},
      {"LS_USE cut at the end of the file",
       [&](SaveGameImage& i) { i.Truncate(layout.use_tag + 5); }, kBadStructure},
  };
  for (const auto& c : cases) {
    auto game = BuildStandardGame();
    // Built anew for each case, so that one case's damage does not reach the next.
    c.change(game.image);
    const ScanOutcome outcome = Scan(game.image);
    EXPECT_FALSE(outcome.accepted) << c.what;
    EXPECT_EQ(outcome.message_rows, c.rows) << c.what;
  }
}

TEST_F(StructureScanTest, RejectsAFileThatEndsRightAfterLsSpr) {
  // 196644 + 6 = 196650, so the file ends with the tag's last letter. The map is accepted and the
  // "LS_USE" search has nothing left to examine, hence the structure message and not the map
  // message.
  SaveGameImage image(196650);
  PlaceTag(image, 196644, "LS_SPR");
  const ScanOutcome outcome = Scan(image);
  EXPECT_FALSE(outcome.accepted);
  EXPECT_EQ(outcome.message_rows[0], "File does not have correct structure.");
}

TEST_F(StructureScanTest, LsPlrScanStartsOnTheLsUseTag) {
  // "LS_PLR" right at the start of the "LS_USE" scan's end is still found after it.
  auto game = BuildStandardGame();
  PlaceTag(game.image, game.layout.use_tag + 6, "LS_PLR");
  const ScanOutcome outcome = Scan(game.image);
  ASSERT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.records.PlrTagPos, static_cast<int32_t>(game.layout.use_tag + 6));
}

// Five building-record candidates of one faith, the second `gap` bytes after
// the first and the others 111 bytes apart.
SaveGameImage GroupWithSecondRecordAt(size_t gap) {
  // 262144 bytes, enough to hold the last tag at 222000.
  SaveGameImage image(256 * 1024);
  PlaceTag(image, 196644, "LS_SPR");
  size_t marker = 200000;
  for (int i = 0; i < 5; ++i) {
    // The first value is the faith counted from 0, so these records belong in the slots of faith
    // 3.
    PlaceBuildingRecord(image, marker, {2, static_cast<uint8_t>(i), 0});
    // Five candidates are placed so that a whole group of four is left when one is dropped. A gap
    // of 110 puts them at 200000, 200110, 200221, 200332 and 200443; the second is too close to
    // the first, and the other four form the group.
    marker += i == 0 ? gap : 111;
  }
  PlaceTag(image, 220000, "LS_USE");
  PlaceTag(image, 221000, "LS_PLR");
  PlaceTag(image, 222000, "LS_REG");
  return image;
}

TEST_F(StructureScanTest, BuildingRecordsMustBeAtLeast111BytesApart) {
  const struct {
    size_t gap;
    int32_t second_building_level;
  } cases[] = {
      {111, 200000 + 111 + 20},        // accepted as the second record
      {110, 200000 + 110 + 111 + 20},  // skipped: the next candidate becomes the second
  };
  for (const auto& c : cases) {
    const ScanOutcome outcome = Scan(GroupWithSecondRecordAt(c.gap));
    ASSERT_TRUE(outcome.accepted);
    // The tables are indexed by building first and faith second. The first record must stay where
    // it is in both cases; only the second slot tells the two gaps apart.
    EXPECT_EQ(outcome.records.BuildingLevelPos[1][3], 200000 + 20) << c.gap;
    EXPECT_EQ(outcome.records.BuildingLevelPos[2][3], c.second_building_level) << c.gap;
    ExpectSameRecords(outcome.records,
                      ReferenceScan(GroupWithSecondRecordAt(c.gap).bytes()).records);
  }
}

TEST_F(StructureScanTest, RecordsAfterLsUseAreNotCollected) {
  auto game = BuildStandardGame();
  game.image.PutByte(game.layout.city_markers[0], 0);  // the faith 1 city before the tag is gone
  // Faith byte 0 belongs to slot 1, the slot just emptied. If the scan collected cities beyond
  // "LS_USE", this record would fill it.
  PlaceCityRecord(game.image, game.layout.use_tag + 100, {0, "Late", 1, 0, {}});
  const ScanOutcome outcome = Scan(game.image);
  ASSERT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.records.CityPos[1], 0);
  // The second city keeps slot 2 though it is now the first city found: slots go by the faith
  // byte, not by the order of the records.
  EXPECT_EQ(outcome.records.CityPos[2], static_cast<int32_t>(game.layout.city_markers[1]));
}

TEST_F(StructureScanTest, ANinthCityRecordIsIgnoredAndTheFirstEightKeepTheirSlots) {
  auto game = BuildStandardGame();
  // One more city of faith 8 before the eight: it takes faith 8's slot, and the
  // game's own eighth city, now the ninth record, must not take it back.
  const size_t extra = kSprTagOffset + 16;
  // If the added record ran into the first city, it would overwrite part of it and there would be
  // no ninth record to ignore.
  ASSERT_LT(extra + testing::kCityRecordSpan, game.layout.city_markers[0]);
  PlaceCityRecord(game.image, extra, {7, "Intruder", 1, 0, {}});
  const ScanOutcome outcome = Scan(game.image);
  ASSERT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.records.CityPos[8], static_cast<int32_t>(extra));
  ExpectSameRecords(outcome.records, ReferenceScan(game.image.bytes()).records);
}

TEST_F(StructureScanTest, RecordsAtTheEndOfTheLargestFileDoNotOverflowTheirOffsets) {
  // A sparse file of 2^31 - 1 bytes, the largest the editor opens, with a
  // building record 20 bytes before its end: its training value would lie
  // beyond every 32-bit offset.
  const std::string path = dir_.Path("HUGE.SAV");
  const int64_t length = kLargestSaveGame;
  // The marker is at 2147483627. Adding 20 for the level gives 2147483647, the largest 32-bit
  // offset, while adding 81 for the training value gives 2147483708, which no longer fits.
  const int64_t marker = length - 20;
  {
    // The enclosing block closes the stream, so its bytes are written out before the file is
    // opened for the scan.
    std::ofstream file(path, std::ios::binary);
    const auto put = [&](int64_t at, std::string_view bytes) {
      file.seekp(at);
      file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    put(kSprTagOffset, "LS_SPR");
    put(marker - 7, std::string("\x02", 1));
    // The explicit length of 2 keeps the zero byte, which would otherwise end the string.
    put(marker, std::string("D\0", 2));
    // This tag fills the last six bytes, so "LS_PLR" cannot follow and the scan must end in a
    // rejection. What matters is that it gets that far with the record counted.
    put(length - 6, "LS_USE");
  }
  SaveGame save;
  ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
  ASSERT_EQ(save.SaveGameLength(), length);
  LocatedRecords records;
  ScanProgress unseen;
  const ScanVerdict verdict = ScanSaveGame(save, records, unseen);
  EXPECT_EQ(verdict.result, ScanResult::kWrongStructure);
  EXPECT_EQ(verdict.missing_tag, "LS_PLR");
  EXPECT_EQ(verdict.building_records, 1);
  EXPECT_EQ(records.UseTagPos, length - 6);
}

TEST_F(StructureScanTest, RecordsNamingNoFaithOrMissingLeaveTheirSlotsUnlocated) {
  auto game = BuildStandardGame();
  const auto& layout = game.layout;
  game.image.PutByte(layout.city_markers[0] + 48, 255);    // a city of no faith
  game.image.PutByte(layout.city_markers[7], 0);           // only seven cities
  // Valid faith bytes are 0 to 7. Only the group's first record is changed, yet the whole group is
  // expected to stay unlocated.
  game.image.PutByte(layout.building_markers[0] + 12, 8);  // a building group of no faith
  // The last group is left with three records. An incomplete group fills none of its slots, not
  // even those of the records it does have.
  game.image.PutByte(layout.building_markers[31], 0);      // only 31 building records
  const ScanOutcome outcome = Scan(game.image);
  ASSERT_TRUE(outcome.accepted);
  const LocatedRecords& r = outcome.records;
  EXPECT_EQ(r.CityPos[1], 0);
  EXPECT_EQ(r.CityPos[8], 0);
  EXPECT_EQ(r.CityPos[2], static_cast<int32_t>(layout.city_markers[1]));
  const int first_group_faith = testing::kBuildingGroupFaiths[0] + 1;
  const int last_group_faith = testing::kBuildingGroupFaiths[7] + 1;
  for (int f : {first_group_faith, last_group_faith}) {
    for (int t = 1; t <= 4; ++t) EXPECT_EQ(r.BuildingLevelPos[t][f], 0) << f;
    for (int t = 1; t <= 3; ++t) EXPECT_EQ(r.TrainingPos[t][f], 0) << f;
  }
  // The group without a faith still uses up its four records, so the second group begins at marker
  // 4 as before and its slots are unaffected.
  const int second_group_faith = testing::kBuildingGroupFaiths[1] + 1;
  EXPECT_EQ(r.BuildingLevelPos[1][second_group_faith],
            static_cast<int32_t>(layout.building_markers[4] + 20));
  ExpectSameRecords(r, ReferenceScan(game.image.bytes()).records);
}

TEST_F(StructureScanTest, ShowsADotWhereverAByteCountReachesAMultipleOf50000) {
  // The last case traced: the "LS_USE" search counts bytes 200000 and 250000, the latter being the
  // tag's first byte at offset 249999, and so shows two dots. The "LS_PLR" search starts on that
  // same byte and counts 250000 again, for one dot.
  const struct {
    size_t use_tag;
    std::vector<std::string> progress;
  } cases[] = {
      // The "LS_USE" tag before the first progress point: the "LS_USE" scan
      // shows no progress text; the "LS_PLR" scan passes the point.
      {199998, {"Searching for LS_PLR."}},
      // The "LS_PLR" scan starts on the "LS_USE" tag, so both show that point.
      {199999, {"Searching for LS_USE.", "Searching for LS_PLR."}},
      {249998, {"Searching for LS_USE.", "Searching for LS_PLR."}},
      {249999, {"Searching for LS_USE.", "Searching for LS_USE..", "Searching for LS_PLR."}},
  };
  for (const auto& c : cases) {
    const ScanOutcome outcome = Scan(testing::TagsOnlyGame(c.use_tag));
    EXPECT_TRUE(outcome.accepted);
    EXPECT_EQ(outcome.progress, c.progress) << c.use_tag;
  }
}

TEST_F(StructureScanTest, ALongProgressTextIsClippedAtTheEndOfItsRow) {
  const ScanOutcome outcome = Scan(testing::TagsOnlyGame(6'000'000));
  ASSERT_TRUE(outcome.accepted);
  ASSERT_FALSE(outcome.progress.empty());
  // The search passes the multiples from 200000 to 6000000, which makes 117 dots. The text before
  // them takes 20 columns of the 80, so 60 dots remain visible. The later searches end before
  // 6050000 and add no row of their own.
  EXPECT_EQ(outcome.progress.back(), "Searching for LS_USE" + std::string(60, '.'));
}

TEST_F(StructureScanTest, BlockScanMatchesTheByteByByteScanOnRandomFiles) {
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    // The length changes with the seed, so the end of the file falls at a different offset each
    // time.
    SaveGameImage image(kBlockSize + 600'000 + seed * 7919, testing::Filler::kRandom, seed);
    PlaceTag(image, 196644, "LS_SPR");
    // Building records around the first block boundary, some too close together.
    size_t marker = kBlockSize - 2000 - 13 * seed;
    for (int i = 0; i < 40; ++i) {
      // Faith bytes run from 0 to 8, and 8 names no faith, so groups that must be left out can
      // occur as well.
      PlaceBuildingRecord(image, marker, {static_cast<uint8_t>(i / 4 % 9), 1, 7});
      // Steps run from 105 to 115 bytes. Remainders 0 to 5 put a record closer than 111 bytes to
      // the one before it, 6 to 10 far enough away, so the two scans must agree on which ones to
      // skip.
      marker += 105 + (i * seed) % 11;
    }
    // Each seed moves the tag another 50000 bytes on, which adds one dot to the "LS_USE" search.
    const size_t use_tag = kBlockSize + 4000 + 50000 * seed;
    PlaceTag(image, use_tag, "LS_USE");
    PlaceTag(image, use_tag + 50000, "LS_PLR");
    if (seed == 3) {
      PlaceTag(image, image.size() - 5, "LS_RE");  // cut off by the end of the file
    } else {
      // Leaves as many bytes after the tag as the seed's number, so the match lies at a varying
      // small distance from the end of the file.
      PlaceTag(image, image.size() - 6 - seed, "LS_REG");
    }
    const ScanOutcome expected = ReferenceScan(image.bytes());
    for (const ScanPath path : {ScanPath::kMapped, ScanPath::kRead}) {
      const ScanOutcome outcome = Scan(image, path);
      EXPECT_EQ(outcome.accepted, expected.accepted) << seed << " " << NameOf(path);
      EXPECT_EQ(outcome.message_rows, expected.message_rows) << seed << " " << NameOf(path);
      EXPECT_EQ(outcome.progress, expected.progress) << seed << " " << NameOf(path);
      ExpectSameRecords(outcome.records, expected.records);
    }
    // The outcome compared above does not carry the verdict's lists and counts, so the file is
    // scanned once more without the console. It is the GAME.SAV that the last Scan of this seed
    // wrote, so this must come after the loop.
    SaveGame save;
    ASSERT_EQ(save.OpenSaveGame(dir_.Path("GAME.SAV")), std::nullopt);
    LocatedRecords records;
    ScanProgress unseen;
    ExpectSameVerdict(ScanSaveGame(save, records, unseen),
                      testing::ReferenceScan(image.bytes()).verdict);
  }
}

TEST_F(StructureScanTest, CandidatesAtBlockAndProgressEdgesMatchTheByteByByteScan) {
  // Each case puts one candidate where the vector search's steps, the
  // blocks or the stretches between progress points end, with the bytes its
  // tests read on the other side; random filler around it.
  constexpr size_t kBlock = kBlockSize;
  constexpr size_t kUseTag = kBlock + 60000;
  // These tags go in first. A case may then put an earlier tag in front of them, overwrite them,
  // or just add a record.
  const auto place_tags = [](SaveGameImage& i) {
    PlaceTag(i, 196644, "LS_SPR");
    PlaceTag(i, kUseTag, "LS_USE");
    PlaceTag(i, kUseTag + 10, "LS_PLR");
    PlaceTag(i, kUseTag + 20, "LS_REG");
  };
  const auto city = [](size_t marker) {
    return [marker](SaveGameImage& i) { PlaceCityRecord(i, marker, {2, "Edge", 1, 0, {}}); };
  };
  const auto building = [](size_t marker) {
    return [marker](SaveGameImage& i) { PlaceBuildingRecord(i, marker, {2, 1, 0}); };
  };
  const struct {
    const char* what;
    std::function<void(SaveGameImage&)> place;
  } cases[] = {
      {"city marker last in its block", city(kBlock - 1)},
      // The dot for 1050000 bytes comes before offset 1049999.
      {"city marker last before a progress point", city(1'049'998)},
      {"city marker on a progress point", city(999'999)},
      {"city check byte beyond LS_USE",
       [&](SaveGameImage& i) {
         city(kUseTag - 10)(i);
         // The city record starts 10 bytes before "LS_USE" and reaches past all three tags, so
         // they are written again on top of it.
         place_tags(i);
       }},
      {"building marker first in its block", building(kBlock)},
      {"building marker first after a progress point", building(1'000'000)},
      {"LS_USE across the block boundary",
       [](SaveGameImage& i) { PlaceTag(i, kBlock - 3, "LS_USE"); }},
      {"LS_USE last before a progress point",
       [](SaveGameImage& i) { PlaceTag(i, 999'998, "LS_USE"); }},
      {"LS_REG ending the file", [](SaveGameImage& i) { PlaceTag(i, i.size() - 6, "LS_REG"); }},
      {"LS_REG cut by the end of the file",
       [](SaveGameImage& i) {
         // Removes the complete tag, so that the four letters at the end of the file are all that
         // is left for the search to be misled by.
         i.Zero(kUseTag + 20, 6);
         PlaceTag(i, i.size() - 4, "LS_R");
       }},
      // The second block is filtered ahead, which keeps only so many.
      {"more candidates in a block than are kept for it",
       [](SaveGameImage& i) {
         // Writes 9000 near matches, 54000 bytes at 6 bytes each. "LS_ABE" differs from "LS_USE"
         // only in its fourth and fifth letters, and the last one ends before the real tag, so the
         // scan must get through them all to find it.
         for (size_t at = kBlock + 1000; at < kBlock + 55'000; at += 6) PlaceTag(i, at, "LS_ABE");
       }},
  };
  for (const auto& c : cases) {
    // The filler has the same seed in each case, so the cases differ only in what they place.
    SaveGameImage image(kBlock + 200'000, testing::Filler::kRandom, 7);
    place_tags(image);
    c.place(image);
    const ScanOutcome expected = ReferenceScan(image.bytes());
    for (const ScanPath path : {ScanPath::kMapped, ScanPath::kRead}) {
      const ScanOutcome outcome = Scan(image, path);
      EXPECT_EQ(outcome.accepted, expected.accepted) << c.what << " " << NameOf(path);
      EXPECT_EQ(outcome.message_rows, expected.message_rows) << c.what << " " << NameOf(path);
      EXPECT_EQ(outcome.progress, expected.progress) << c.what << " " << NameOf(path);
      ExpectSameRecords(outcome.records, expected.records);
    }
  }
}

// Fails every read of the saved game that reaches past its first block, and
// maps nothing, so that the scans read.
class FailingPastFirstBlock : public testing::ScanPathIo {
 public:
  FailingPastFirstBlock() : ScanPathIo(testing::ScanPath::kRead) {}
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override {
    // The first block may be read together with its margin; a read that ends even one byte later
    // fails with zero bytes and this reason.
    if (offset + static_cast<int64_t>(size) > kBlockSize + kScanMargin) return {0, "Disk on fire"};
    return FileIo::ReadAt(file, buffer, size, offset);
  }
};

TEST_F(StructureScanTest, AFileThatBecomesShorterIsTurnedAwayWithTheReasonOnScreen) {
  const std::string path = dir_.Path("GAME.SAV");
  for (const ScanPath scan_path : {ScanPath::kMapped, ScanPath::kRead}) {
    // Written again in each round, since the round before cut the file short. "LS_USE" lies near
    // the end of the third block, so the search has to go beyond the single block that is kept.
    testing::TagsOnlyGame(3 * kBlockSize - 100).WriteTo(path);
    // The file is cut to one block at the third call, after the scan has begun.
    testing::ShrinkingIo io(scan_path, path, 3, kBlockSize);
    SaveGame save(io);
    ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
    testing::ScriptedKeys keys{" "};
    Console console(keys);
    LocatedRecords records;
    EXPECT_FALSE(CheckSaveGame(console, save, records)) << NameOf(scan_path);
    EXPECT_EQ(RowText(console.screen, 22), "The saved game could not be read:");
    EXPECT_EQ(RowText(console.screen, 23), "The file became shorter while it was read.");
    EXPECT_EQ(keys.Remaining(), 0u) << "the message waits for a key";
  }
}

TEST_F(StructureScanTest, AReadThatFailsInABlockReadAheadIsKeptOnTheSavedGame) {
  // The second block is read by the second thread; "LS_REG" lies in it.
  SaveGameImage image(kBlockSize + 100'000, testing::Filler::kRandom, 3);
  PlaceTag(image, 196644, "LS_SPR");
  // This tag and "LS_PLR" lie in the part that can still be read, so both are found and "LS_REG"
  // is the first to be missing.
  PlaceTag(image, 300'000, "LS_USE");
  PlaceTag(image, 400'000, "LS_PLR");
  PlaceTag(image, kBlockSize + 50'000, "LS_REG");
  const std::string path = dir_.Path("GAME.SAV");
  image.WriteTo(path);
  FailingPastFirstBlock io;
  SaveGame save(io);
  ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
  LocatedRecords records;
  ScanProgress unseen;
  EXPECT_EQ(ScanSaveGame(save, records, unseen).missing_tag, "LS_REG");
  // The verdict names a missing tag, just as for a file that really lacks it. The reason kept on
  // the saved game is what tells a failed read from a wrong structure.
  EXPECT_EQ(save.ReadFailure(), "Disk on fire");
}

}  // namespace
}  // namespace sgedit
