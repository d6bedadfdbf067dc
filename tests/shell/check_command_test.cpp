// SPDX-License-Identifier: MIT

#include "shell/check_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "savegame/save_file.h"
#include "sgedit_version.h"
#include "store/file_digest.h"
#include "store/journal.h"
#include "store/journal_file.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;

// A lone dash or a single-dash word is a file name, and an unknown word with two dashes is an
// error. The first "--" ends the options and is dropped: from "--", "--json", "--" the files are
// "--json" and "--". An option quoted in an error has its control bytes escaped.
TEST(CheckArgumentsTest, TakesFileNamesAndJsonAndRefusesTheRest) {
  const struct {
    std::vector<std::string> arguments;
    std::vector<std::string> files;
    bool json;
    std::string error;
  } cases[] = {
      {{"A.SAV"}, {"A.SAV"}, false, ""},
      {{"--json", "A.SAV", "B.SAV"}, {"A.SAV", "B.SAV"}, true, ""},
      {{"A.SAV", "--json"}, {"A.SAV"}, true, ""},
      {{"-", "-x"}, {"-", "-x"}, false, ""},
      {{"--", "--json", "--"}, {"--json", "--"}, false, ""},
      {{}, {}, false, "--check needs at least one FILE"},
      {{"--json"}, {}, true, "--check needs at least one FILE"},
      {{"A.SAV", "--jsn"}, {"A.SAV"}, false, "unknown option '--jsn' after --check"},
      {{"--\x1b[2J"}, {}, false, "unknown option '--\\x1B[2J' after --check"},
  };
  for (const auto& c : cases) {
    const CheckArguments parsed = ParseCheckArguments(c.arguments);
    EXPECT_EQ(parsed.error, c.error) << ::testing::PrintToString(c.arguments);
    // When an error is expected, the files and json of the row are not compared, so what those
    // rows say of them proves nothing.
    if (c.error.empty()) {
      EXPECT_EQ(parsed.files, c.files);
      EXPECT_EQ(parsed.json, c.json);
    }
  }
}

// Write puts a built image on disk under a name, and Check runs the command on paths against this
// fixture's own state store, returning the report and leaving the exit status in status_. A test
// must therefore read status_ before it calls Check again.
class CheckTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const testing::SaveGameImage& image) {
    const std::string path = dir_.Path(name);
    image.WriteTo(path);
    return path;
  }

  // What the system says of a file that is not there.
  std::string MissingFileReason() const {
    // Asking the platform keeps the expected text right on every system. The tests join this
    // reason to other missing names, so it has to be one that does not mention the path.
    platform::File file;
    return platform::OpenExisting(dir_.Path("NOT-THERE"), platform::Access::kReadOnly, file)
        .value_or("");
  }

  // The report and exit status of `sgedit --check` on the files.
  std::string Check(const std::vector<std::string>& files, bool json = false) {
    std::ostringstream out;
    status_ = RunCheck(files, json, out, state_.store);
    return out.str();
  }

  TempDir dir_;
  testing::ScratchState state_;
  // Neither of the statuses the tests expect, 0 and 1, so a test that reads it before a Check
  // fails.
  int status_ = -1;
};

// The newline ties the match to the end of a report line but not to its start, so text missing at
// the end of an expectation fails while text missing at its front goes unnoticed. Expectations
// carry their indentation for that reason.
bool Has(const std::string& report, const std::string& line) {
  return report.find(line + "\n") != std::string::npos;
}

// An offset as the text report gives it: decimal, then hexadecimal.
std::string At(size_t pos) {
  // Room for the 16 hexadecimal digits of a 64-bit size and the closing zero. For 196644 the
  // result is "196644 (0x30024)".
  char hex[24];
  std::snprintf(hex, sizeof hex, "%zX", pos);
  return std::to_string(pos) + " (0x" + hex + ")";
}

// The fields of the record at offset in a JSON report, without the
// whitespace between them; empty when no record has that offset.
std::string JsonRecordAt(const std::string& json, int32_t offset) {
  // The comma after the number keeps offset 20 from matching 200. The fields are gathered from the
  // offset on, so whatever a record holds before it is left out.
  const size_t start = json.find("\"offset\": " + std::to_string(offset) + ",");
  if (start == std::string::npos) return "";
  std::string fields;
  // Stops at the first closing brace, which suits records with no object nested in them. Spaces
  // inside names are dropped too, so an expected name has to be one without any.
  for (size_t i = start; i < json.size() && json[i] != '}'; ++i) {
    if (json[i] != ' ' && json[i] != '\n') fields += json[i];
  }
  return fields;
}

// A game whose records name faiths oddly: Order's city record names no faith
// (9) and Chaos's names Life, after Life's own; the first group of building
// records names no faith (8; it was Chaos's), and Fire's, the last group,
// loses two records.
testing::StandardGame OddGame() {
  testing::StandardGame game = testing::BuildStandardGame();
  const testing::GameLayout& at = game.layout;
  // A city record has its faith byte 48 bytes after its marker. The records at indexes 2 and 3 are
  // those of Order and Chaos.
  game.image.PutByte(at.city_markers[2] + 48, 9);
  game.image.PutByte(at.city_markers[3] + 48, 0);
  // The faith byte of a building record lies 12 bytes after its marker, and changing it in the
  // first record is enough to change what the whole group of four names.
  game.image.PutByte(at.building_markers[0] + 12, 8);
  // With its marker's first byte cleared a record is no longer found. That leaves 30 of 32
  // records: seven groups of four, and two over that make no group.
  game.image.PutByte(at.building_markers[30], 0);
  game.image.PutByte(at.building_markers[31], 0);
  return game;
}

TEST_F(CheckTest, AnAcceptedFileGivesItsTagsAndEveryFaithsRecords) {
  const testing::StandardGame game = testing::BuildStandardGame();
  const testing::GameLayout& at = game.layout;
  const std::string path = Write("GAME1.SAV", game.image);
  const std::string report = Check({path});
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(report.substr(0, report.find('\n')), "sgedit " + std::string(kProgramVersion));
  EXPECT_TRUE(Has(report, path + ": accepted")) << report;
  EXPECT_TRUE(Has(report, "  length: 262144 (0x40000) bytes"));
  // The place of LS_SPR is written out as a number because it is fixed, while the three tags after
  // it are taken from the layout the builder reports.
  EXPECT_TRUE(Has(report, "  LS_SPR at 196644 (0x30024)"));
  EXPECT_TRUE(Has(report, "  LS_USE at " + At(at.use_tag)));
  EXPECT_TRUE(Has(report, "  LS_PLR at " + At(at.plr_tag)));
  EXPECT_TRUE(Has(report, "  LS_REG at " + At(at.reg_tag)));
  EXPECT_TRUE(Has(report, "  city record at " + At(at.city_markers[1]) +
                              ": faith byte 1 (Death), \"Gloomhold\""));
  EXPECT_TRUE(Has(report, "  building records: 32 found"));
  // Life's group is the second in the file: records 4 to 7, its third record
  // building 4.
  const auto m = [&](int r, int delta) { return At(at.building_markers[r] + delta); };
  EXPECT_TRUE(Has(report, "  building group at " + m(4, 0) + ": faith byte 0 (Life)"));
  // Levels and training are listed by building, not by place in the file. Record 6 is building 4,
  // so it comes after record 7 in the levels, and it is absent from the training offsets, which
  // name three records.
  EXPECT_TRUE(Has(report, "  Life: city at " + At(at.city_markers[0]) +
                              "; buildings from the group at " + m(4, 0) + "\n    levels at " +
                              m(4, 20) + ", " + m(5, 20) + ", " + m(7, 20) + ", " + m(6, 20) +
                              "\n    training at " + m(4, 81) + ", " + m(5, 81) + ", " + m(7, 81)))
      << report;
  EXPECT_TRUE(Has(report, "  unfinished change: none waiting in the journal"));
}

TEST_F(CheckTest, RejectedFilesGiveTheEditorsReasonAndWhere) {
  testing::StandardGame no_plr = testing::BuildStandardGame();
  // Spoiling one letter leaves LS_USE in place, so the report must still give that tag and say the
  // search for LS_PLR ran from there to the end.
  no_plr.image.PutText(no_plr.layout.plr_tag, "LS_PLX");
  testing::StandardGame wrong_map = testing::BuildStandardGame();
  // Still six bytes long, so the rest of the image does not move; the control byte shows that the
  // bytes found are escaped in the report.
  wrong_map.image.PutText(testing::kSprTag, "LS\x01SPR");
  testing::StandardGame short_game = testing::BuildStandardGame();
  // Four bytes past the start of the tag at 196644. Its six bytes would run to 196650, so the file
  // ends in the middle of it.
  short_game.image.Truncate(196648);
  const struct {
    const char* name;
    // A reference, so the images edited above have to outlive the table.
    const testing::SaveGameImage& image;
    std::vector<std::string> lines;
  } cases[] = {
      {"NOPLR.SAV",
       no_plr.image,
       {": rejected: File does not have correct structure.",
        "  no LS_PLR from " + At(no_plr.layout.use_tag) +
            " to the end of the file at 262144 (0x40000)",
        "  LS_USE at " + At(no_plr.layout.use_tag)}},
      {"MAP.SAV",
       wrong_map.image,
       {": rejected: Map could not be found.",
        "  at 196644 (0x30024) the file holds \"LS\\x01SPR\" instead of \"LS_SPR\""}},
      {"SHORT.SAV",
       short_game.image,
       {": rejected: Map could not be found.",
        "  the file ends at 196648 (0x30028), before the 6 bytes at 196644 (0x30024) that hold "
        "\"LS_SPR\""}},
  };
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.image);
    const std::string report = Check({path});
    EXPECT_EQ(status_, 1) << c.name;
    EXPECT_TRUE(Has(report, path + c.lines[0])) << report;
    // The first entry follows the path on its line and was checked above; the others are lines of
    // their own, hence the start at 1.
    for (size_t i = 1; i < c.lines.size(); ++i) EXPECT_TRUE(Has(report, c.lines[i])) << report;
  }
}

TEST_F(CheckTest, UnlocatedFaithsAreNamedWithTheRecordsThatLeftThemOut) {
  const testing::StandardGame game = OddGame();
  const testing::GameLayout& at = game.layout;
  const std::string path = Write("ODD.SAV", game.image);
  const std::string report = Check({path});
  EXPECT_EQ(status_, 0) << "such a file is still accepted";
  const std::string life_city = At(at.city_markers[0]);
  const std::string chaos_city = At(at.city_markers[3]);
  const std::string no_city = "city not located (no city record names it)";
  const std::string no_buildings =
      "buildings not located (no group of four building records names it)";
  // These follow from OddGame's edits. Life's city is now the one at Chaos's offset because the
  // later record wins, which leaves Chaos with no city, and with no buildings since its group
  // names faith 8. Order keeps its buildings and Fire its city, so a faith can lack one without
  // the other.
  const std::vector<std::string> lines = {
      "  city record at " + At(at.city_markers[2]) +
          ": faith byte 9, out of range: names no faith, \"Highcastle\"",
      "  city record at " + life_city +
          ": faith byte 0 (Life), \"Silverwood\", replaced by the later one at " + chaos_city,
      "  building records: 30 found; the last 2 make no group of four",
      "  building group at " + At(at.building_markers[0]) +
          ": faith byte 8, out of range: names no faith",
      "  Life: city at " + chaos_city + "; buildings from the group at " +
          At(at.building_markers[4]),
      "  Order: " + no_city + "; buildings from the group at " + At(at.building_markers[20]),
      "  Chaos: " + no_city + "; " + no_buildings,
      "  Fire: city at " + At(at.city_markers[4]) + "; " + no_buildings,
  };
  // Matched from the start of a line but not to its end, the reverse of Has, so a line may carry
  // on after the text given here.
  for (const std::string& line : lines) {
    EXPECT_NE(report.find("\n" + line), std::string::npos) << line << "\n" << report;
  }
}

// Where the four counters of the block around the name at name_pos lie.
std::string Counters(size_t name_pos) {
  // The counters lie before the name, 12 bytes apart. A name at 1000 puts Ale at 897, Fame at 909,
  // Gold at 921 and Crystals at 933.
  return "Ale at " + At(name_pos - 103) + ", Fame at " + At(name_pos - 91) + ", Gold at " +
         At(name_pos - 79) + ", Crystals at " + At(name_pos - 67);
}

TEST_F(CheckTest, TellsWhereAndHowEditResourcesFindsThePlayersCounters) {
  const testing::StandardGame standard = testing::BuildStandardGame();
  const size_t player = standard.layout.resource_name;
  const size_t plr_tag = standard.layout.plr_tag;
  const size_t reg_tag = standard.layout.reg_tag;
  // Names placed here, in the zeroed block before the player's name, are
  // found first, and the block around them is not the player's.
  const size_t decoy = plr_tag + 200;
  const std::string first_found = ", the first name after LS_PLR, ";
  // The rows go from a name the first method accepts, through two names to ask about and a single
  // one, to no name at all. In the second row the player's name still stands further on, yet the
  // next name asked about is Kit, the one that follows Dex.
  const struct {
    const char* name;
    // May hold two names with a zero byte between them, which is why such a string is built with
    // its length: without the 7, "Dex\0Kit" would end after Dex. Kit then starts four bytes after
    // the decoy offset.
    std::string decoys;
    bool keep_player;
    std::vector<std::string> lines;
  } cases[] = {
      {"PLAYER.SAV",
       "",
       true,
       {"  player name: \"Arwen Stormhand\" at " + At(player) + first_found +
            "found by the first method (the player's block is around it)",
        "  resources: " + Counters(player)}},
      {"ASKED.SAV",
       std::string("Dex\0Kit", 7),
       true,
       {"  player name: \"Dex\" at " + At(decoy) + first_found +
            "not found by the first method (the player's block is not around it): Edit "
            "Resources asks whether it is one of your characters",
        "  resources if it is: " + Counters(decoy),
        "  next name asked about: \"Kit\" at " + At(decoy + 4),
        "  resources if it is: " + Counters(decoy + 4)}},
      {"ONENAME.SAV",
       "Dex",
       false,
       {"  player name: \"Dex\" at " + At(decoy) + first_found +
            "not found by the first method (the player's block is not around it): Edit "
            "Resources asks whether it is one of your characters",
        "  next name asked about: none; when the first is declined, Edit Resources says "
        "\"Cannot find resources.\""}},
      {"NONAME.SAV",
       "",
       false,
       {"  player name: none from " + At(plr_tag + 7) + " through LS_REG at " + At(reg_tag) +
        "; Edit Resources says \"Unable to find resources.\""}},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that names placed or wiped by one do not show up in the next.
    testing::StandardGame game = standard;
    // Twenty bytes cover the 15 letters of "Arwen Stormhand", leaving no tail that could be found
    // as a name.
    if (!c.keep_player) game.image.Zero(player, 20);
    game.image.PutText(decoy, c.decoys);
    const std::string report = Check({Write(c.name, game.image)});
    EXPECT_EQ(status_, 0) << c.name;
    for (const std::string& line : c.lines)
      EXPECT_TRUE(Has(report, line)) << line << "\n" << report;
  }

  // The same as JSON: how, and each name asked about with its counters.
  testing::StandardGame asked = standard;
  asked.image.PutText(decoy, std::string("Dex\0Kit", 7));
  const std::string json = Check({Write("ASKED.SAV", asked.image)}, true);
  // The line breaks and indentation inside these raw strings are part of the match, so a change to
  // the layout of the JSON has to be made here as well.
  const auto counters = [](size_t name_pos) {
    return R"("counters": {
              "Ale": )" +
           std::to_string(name_pos - 103) + R"(,
              "Fame": )" +
           std::to_string(name_pos - 91) + R"(,
              "Gold": )" +
           std::to_string(name_pos - 79) + R"(,
              "Crystals": )" +
           std::to_string(name_pos - 67) + R"(
            })";
  };
  const std::string resources = R"("resources": {
        "found_by": "question",
        "names": [
          {
            "name": "Dex",
            "offset": )" + std::to_string(decoy) +
                                R"(,
            )" + counters(decoy) +
                                R"(
          },
          {
            "name": "Kit",
            "offset": )" + std::to_string(decoy + 4) +
                                R"(,
            )" + counters(decoy + 4) +
                                R"(
          }
        ]
      })";
  EXPECT_NE(json.find(resources), std::string::npos) << json;
}

TEST_F(CheckTest, JsonCallsUsedOnlyTheRecordsThatFillAFaithsSlot) {
  const testing::StandardGame game = OddGame();
  const testing::GameLayout& at = game.layout;
  const std::string json = Check({Write("ODD.SAV", game.image)}, true);
  EXPECT_EQ(status_, 0);
  // Pairs the offset to look up with the fields expected there, written without whitespace because
  // JsonRecordAt removes it.
  const auto record = [](size_t pos, const std::string& rest) {
    return std::pair{static_cast<int32_t>(pos), "\"offset\":" + std::to_string(pos) + "," + rest};
  };
  // A replaced record points to the one that took its slot by that record's offset, as a bare
  // number; elsewhere the field is null.
  const std::string life_replaced = "\"replaced_by\":" + std::to_string(at.city_markers[3]);
  // A record can name a valid faith and still be unused, as Life's own city is here. The two
  // building entries end without a name, which the city records have.
  const std::pair<int32_t, std::string> records[] = {
      record(at.city_markers[2],
             R"("faith_byte":9,"faith":null,"used":false,"replaced_by":null,"name":"Highcastle")"),
      record(at.city_markers[0], R"("faith_byte":0,"faith":"Life","used":false,)" + life_replaced +
                                     R"(,"name":"Silverwood")"),
      record(at.city_markers[3],
             R"("faith_byte":0,"faith":"Life","used":true,"replaced_by":null,"name":"Ravenscar")"),
      record(at.building_markers[0],
             R"("faith_byte":8,"faith":null,"used":false,"replaced_by":null)"),
      record(at.building_markers[4],
             R"("faith_byte":0,"faith":"Life","used":true,"replaced_by":null)"),
  };
  for (const auto& [pos, fields] : records) EXPECT_EQ(JsonRecordAt(json, pos), fields) << json;
}

TEST_F(CheckTest, AMissingFileFailsTheRunWithTheSystemsReason) {
  const std::string good = Write("GOOD.SAV", testing::BuildStandardGame().image);
  const std::string missing = dir_.Path("MISSING.SAV");
  // One file that cannot be opened makes the status 1 for the whole run, while the good file still
  // gets its full verdict.
  const std::string report = Check({good, missing});
  EXPECT_EQ(status_, 1);
  EXPECT_TRUE(Has(report, good + ": accepted")) << report;
  EXPECT_TRUE(Has(report, missing + ": could not be opened: " + MissingFileReason() + "."))
      << report;
}

TEST_F(CheckTest, ControlBytesInNamesAreEscaped) {
  const std::string name = "GOOD\x1b[2J\xE9.SAV";
  try {
    // Some file systems do not take such names. The builder's exception then skips the test, since
    // nothing about the check itself has been shown.
    testing::BuildStandardGame().image.WriteTo(dir_.Path(name));
  } catch (const std::runtime_error&) {
    GTEST_SKIP() << "this file system refuses control bytes in names";
  }
  const std::string report = Check({dir_.Path(name)});
  EXPECT_EQ(status_, 0);
  EXPECT_TRUE(Has(report, dir_.path() + "/GOOD\\x1B[2J\\xE9.SAV: accepted")) << report;
  // The escaped name being present does not rule out a raw copy elsewhere, so the whole report is
  // searched for the escape byte.
  EXPECT_EQ(report.find('\x1b'), std::string::npos);
}

TEST_F(CheckTest, AWaitingJournalIsReportedAndLeftAlone) {
  const std::string path = Write("GAME1.SAV", testing::BuildStandardGame().image);
  const std::string original = ReadFileBytes(path);
  std::string journal_path;
  {
    SaveGame save_game;
    ASSERT_EQ(save_game.OpenSaveGame(path), std::nullopt);
    uint64_t digest = 0;
    ASSERT_EQ(DigestOfFile(SystemFileIo(), save_game.File(), save_game.SaveGameLength(), digest),
              std::nullopt);
    // The commit of a Z at offset 8 and a Y at 9 was cut short after its
    // first write.
    std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(8).put('Z');
    const platform::FileStatus& status = save_game.OpenedStatus();
    std::filesystem::create_directories(state_.store.JournalDir().Full());
    journal_path = state_.store.JournalPath(status).Full();
    const Journal journal{
        path,
        status.device,
        status.file_id,
        status.born_ns,
        status.length,
        digest,
        {{8, uint8_t(original[8]), 'Z'}, {9, uint8_t(original[9]), uint8_t(original[9] ^ 0x55)}}};
    const std::vector<uint8_t> bytes = EncodeJournal(journal);
    std::ofstream(journal_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const std::string before = ReadFileBytes(path);
  const std::string journal = ReadFileBytes(journal_path);
  // The editor wrote it under its own spelling of the path; any other finds it.
  const std::string other_spelling = dir_.path() + "/./GAME1.SAV";
  const std::string report = Check({other_spelling});
  EXPECT_EQ(status_, 0);
  EXPECT_TRUE(Has(report,
                  "  unfinished change: an unfinished change is waiting in the journal; the editor "
                  "undoes it when it opens the file"))
      << report;
  EXPECT_EQ(ReadFileBytes(path), before);
  EXPECT_EQ(ReadFileBytes(journal_path), journal);

  // The game puts a new file in its place: the journal fits no file now.
  testing::WriteFileBytes(path + ".new", before);
  std::filesystem::rename(path + ".new", path);
  const std::string replaced = Check({path});
  EXPECT_TRUE(Has(replaced, "  unfinished change: none waiting in the journal")) << replaced;
  EXPECT_TRUE(Has(replaced, "  unfinished change to an earlier file of this name: " + journal_path +
                                "; it fits no file here, and the editor leaves it as it is"))
      << replaced;
  EXPECT_EQ(ReadFileBytes(journal_path), journal);

  std::ostringstream out;
  EXPECT_EQ(RunCheck({path}, false, out, StateDirectory(std::nullopt)), 0);
  EXPECT_TRUE(
      Has(out.str(), "  unfinished change: unknown: no state directory (HOME or XDG_STATE_HOME)"));
}

TEST_F(CheckTest, AJournalNoCommitCouldWriteIsThatFilesStateAndNeverTheEndOfTheCheck) {
  const std::string path = Write("GAME1.SAV", testing::BuildStandardGame().image);
  SaveGame save_game;
  ASSERT_EQ(save_game.OpenSaveGame(path), std::nullopt);
  const std::string journal_path = state_.store.JournalPath(save_game.OpenedStatus()).Full();
  std::filesystem::create_directories(state_.store.JournalDir().Full());
  testing::WriteFileBytes(journal_path, "SGEDITJ2");
  // Just past the limit (that it is not read, RepairTest counts): a file
  // system that allocates what a file is extended to must not need much
  // room for it.
  std::filesystem::resize_file(journal_path, kLargestJournalLog + 1);
  const std::string report = Check({path});
  EXPECT_EQ(status_, 0);
  EXPECT_TRUE(Has(report,
                  "  unfinished change: a journal is waiting that cannot be decoded; the editor "
                  "keeps it aside and leaves the file as it is"))
      << report;
}

TEST_F(CheckTest, JsonSaysTheSameAsOneDocument) {
  const std::string path = Write("TAGS.SAV", testing::TagsOnlyGame(200000));
  const std::string missing = dir_.Path("NONE");
  const std::string json = Check({path, missing}, true);
  EXPECT_EQ(status_, 1);
  // Paths as JSON strings hold them: a Windows path's backslashes doubled.
  const auto in_json = [](std::string text) {
    for (size_t at = text.find('\\'); at != std::string::npos; at = text.find('\\', at + 2)) {
      text.insert(at, 1, '\\');
    }
    return text;
  };
  std::string faiths;
  for (const char* faith : {"Life", "Death", "Order", "Chaos", "Fire", "Water", "Earth", "Air"}) {
    faiths += std::string(faiths.empty() ? "" : ",\n") + R"(        {
          "faith": ")" +
              faith + R"(",
          "city": null,
          "city_not_located": "no city record names it",
          "building_group": null,
          "buildings_not_located": "no group of four building records names it"
        })";
  }
  const std::string expected = R"({
  "version": ")" + std::string(kProgramVersion) +
                               R"(",
  "files": [
    {
      "file": ")" + in_json(path) +
                               R"(",
      "opened": true,
      "accepted": true,
      "length": 262144,
      "tags": {
        "LS_SPR": 196644,
        "LS_USE": 200000,
        "LS_PLR": 200010,
        "LS_REG": 200020
      },
      "city_records": [],
      "building_records": 0,
      "building_records_in_no_group": 0,
      "building_groups": [],
      "faiths": [
)" + faiths + R"(
      ],
      "resources": {
        "found_by": null,
        "names": []
      },
      "unfinished_change": false,
      "journal": "none",
      "other_files_journals": []
    },
    {
      "file": ")" + in_json(missing) +
                               R"(",
      "opened": false,
      "accepted": false,
      "reason": ")" + MissingFileReason() +
                               R"("
    }
  ],
  "all_accepted": false
}
)";
  EXPECT_EQ(json, expected);
}

}  // namespace
}  // namespace sgedit
