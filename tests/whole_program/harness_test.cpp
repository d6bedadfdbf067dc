// SPDX-License-Identifier: MIT
// The whole-program harness: the seed inputs reach every save and keep the
// promise, the committed corpus is current, and the checks catch a program
// that writes elsewhere, other bytes or beyond the end of the file.
#include "testing/whole_program_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <set>

#include "savegame/save_file.h"
#include "savegame/structure_scan.h"
#include "testing/fuzz_input.h"
#include "testing/reference_scan.h"
#include "testing/scan_path_io.h"
#include "testing/test_support.h"
#include "whole_program/fuzz_corpus.h"

namespace sgedit::testing {
namespace {

std::string Describe(const RunReport& report) {
  std::string text;
  for (const std::string& violation : report.violations) text += "\n  " + violation;
  return text;
}

const std::vector<uint8_t>& Seed(const std::string& name) {
  static const auto seeds = SeedInputs();
  for (const auto& [seed_name, bytes] : seeds) {
    if (seed_name == name) return bytes;
  }
  throw std::invalid_argument("no seed " + name);
}

RunReport RunInput(WholeProgramHarness& harness, const std::vector<uint8_t>& bytes,
                   FuzzCase* decoded = nullptr) {
  FuzzInputDecoder decoder;
  FuzzCase input = decoder.Decode(bytes.data(), bytes.size());
  KeyList keys(input.keys);
  RunReport report = harness.Run(input.files, keys);
  if (decoded != nullptr) *decoded = std::move(input);
  return report;
}

TEST(WholeProgramHarnessTest, EverySeedKeepsThePromiseAndMakesTheSavesItIsFor) {
  using Q = SaveQuestion;
  const std::map<std::string, std::vector<Q>> saves = {
      {"reveal-map", {Q::kMap}},
      {"edit-unit", {Q::kUnit}},
      {"edit-cities", {Q::kCities}},
      {"edit-resources", {Q::kResources}},
      {"edit-artifacts", {Q::kArtifact}},
      {"second-game", {Q::kMap}},
      {"random-filler-cities", {Q::kCities}},
      {"character-near-the-end", {Q::kUnit, Q::kArtifact}},
      {"earlier-save-makes-a-name", {Q::kUnit, Q::kUnit}},
      {"upper-half-name", {Q::kUnit}},
      {"city-level-lowers-followers", {Q::kCities}},
      {"broken-structure", {}},
      {"large-game", {Q::kResources}},
  };
  WholeProgramHarness harness;
  for (const auto& [name, bytes] : SeedInputs()) {
    SCOPED_TRACE(name);
    FuzzCase input;
    const RunReport report = RunInput(harness, bytes, &input);
    EXPECT_TRUE(report.violations.empty()) << Describe(report);
    EXPECT_EQ(report.keys_read, input.keys.size());
    std::vector<Q> made;
    for (const ConfirmedCommit& commit : report.commits) made.push_back(commit.question);
    ASSERT_EQ(saves.count(name), 1u);
    EXPECT_EQ(made, saves.at(name));
  }
}

TEST(WholeProgramHarnessTest, EverySeedCutShortInItsFirstChangeIsUndoneOnTheNextOpen) {
  WholeProgramHarness harness;
  FuzzInputDecoder decoder;
  int cut = 0;
  for (const auto& [name, bytes] : SeedInputs()) {
    SCOPED_TRACE(name);
    const FuzzCase input = decoder.Decode(bytes.data(), bytes.size());
    KeyList keys(input.keys);
    const RunReport report = harness.RunCutShort(input.files, keys);
    EXPECT_TRUE(report.violations.empty()) << Describe(report);
    if (report.cut_short) ++cut;
  }
  EXPECT_GE(cut, 10) << "all but a few seeds change a saved game, so their runs are cut short";
}

TEST(WholeProgramHarnessTest, ARunCutShortLeavesOnlyTheNextRunsFilesForIt) {
  WholeProgramHarness harness;
  FuzzInputDecoder decoder;
  const auto decode = [&](const std::string& name) {
    for (const auto& [seed, bytes] : SeedInputs()) {
      if (seed == name) return decoder.Decode(bytes.data(), bytes.size());
    }
    throw std::logic_error("no seed " + name);
  };
  const FuzzCase two_games = decode("second-game");
  KeyList keys(two_games.keys);
  ASSERT_TRUE(harness.RunCutShort(two_games.files, keys).cut_short);
  // One game now: the second one of the run before must be gone, so that
  // Down in the list finds nothing to pick but the one game.
  FuzzCase one_game = decode("reveal-map");
  ASSERT_EQ(one_game.files.size(), 1u);
  one_game.keys.insert(one_game.keys.begin(), keys::kDown);
  KeyList again(one_game.keys);
  const RunReport report = harness.Run(one_game.files, again);
  EXPECT_TRUE(report.violations.empty()) << Describe(report);
  EXPECT_EQ(report.commits.size(), 1u);
}

TEST(WholeProgramHarnessTest, TheCommittedCorpusHoldsEverySeedAsItIsMade) {
  for (const auto& [name, bytes] : SeedInputs()) {
    const std::string committed = ReadFileBytes(std::string(kFuzzCorpusDir) + "/" + name);
    EXPECT_EQ(committed, std::string(bytes.begin(), bytes.end()))
        << name << " is stale: run sgedit-fuzz-seeds fuzz/corpus";
  }
}

TEST(WholeProgramHarnessTest, EveryInputInTheCorpusKeepsThePromise) {
  // The scans read the games through mapped pages, as the editor does here.
  ScanPathIo mapped(ScanPath::kMapped);
  WholeProgramHarness harness(mapped);
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kFuzzCorpusDir)) {
    const std::string bytes = ReadFileBytes(testing::Utf8(entry.path()));
    const RunReport report = RunInput(harness, {bytes.begin(), bytes.end()});
    EXPECT_TRUE(report.violations.empty()) << entry.path() << Describe(report);
    ++inputs;
  }
  EXPECT_GE(inputs, static_cast<int>(SeedInputs().size()));
  if (platform::MapsFiles()) {
    EXPECT_GT(mapped.Mappings(), inputs);
  }
}

TEST(WholeProgramHarnessTest, AnAnswerOtherThanYesLeavesTheFileAsItWas) {
  WholeProgramHarness harness;
  FuzzInputDecoder decoder;
  const std::vector<uint8_t> bytes =
      FuzzInputWriter(GameKind::kZeros).Press({keys::kEnter, keys::kEnter, Key("n")}).Bytes();
  FuzzCase input = decoder.Decode(bytes.data(), bytes.size());
  KeyList keys(input.keys);
  const RunReport report = harness.Run(input.files, keys);
  EXPECT_TRUE(report.violations.empty()) << Describe(report);
  EXPECT_TRUE(report.commits.empty());
  EXPECT_EQ(report.keys_read, 3u);
}

// The harness judges ownership by its own scan of each file as it was opened;
// on every game of the seeds, good or broken, it must locate what the program
// does, so that a commit is judged against the records its editor worked on.
TEST(WholeProgramHarnessTest, TheReferenceScanLocatesWhatTheProgramLocates) {
  FuzzInputDecoder decoder;
  TempDir dir;
  const std::string path = dir.Path("GAME");
  int rejected = 0;
  for (const auto& [name, bytes] : SeedInputs()) {
    for (const SavedGameFile& file : decoder.Decode(bytes.data(), bytes.size()).files) {
      SCOPED_TRACE(name + "/" + file.name);
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(file.bytes.data()),
                 static_cast<std::streamsize>(file.bytes.size()));
      SaveGame save_game;
      ASSERT_EQ(save_game.OpenSaveGame(path), std::nullopt);
      LocatedRecords located;
      const bool accepted = ScanAccepted(save_game, located);
      const std::optional<LocatedRecords> reference = ReferenceScan(file.bytes).Located();
      ASSERT_EQ(reference.has_value(), accepted);
      if (!accepted) {
        ++rejected;
        continue;
      }
      EXPECT_EQ(reference->UseTagPos, located.UseTagPos);
      EXPECT_EQ(reference->PlrTagPos, located.PlrTagPos);
      EXPECT_EQ(reference->RegTagPos, located.RegTagPos);
      EXPECT_EQ(reference->CityPos, located.CityPos);
      EXPECT_EQ(reference->BuildingLevelPos, located.BuildingLevelPos);
      EXPECT_EQ(reference->TrainingPos, located.TrainingPos);
    }
  }
  EXPECT_GT(rejected, 0);
}

// Puts every byte of a saved game one place further on than the program
// asked, yet reads back what the program wrote where it asked, as a cache
// in front of a misdirecting disk would: the program cannot see the fault.
class ShiftingIo : public FileIo {
 public:
  platform::Failure OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                platform::File& file) override {
    auto failure = FileIo::OpenOwnFile(path, access, file);
    if (!failure) own_.insert(file.Handle());
    return failure;
  }
  platform::Failure CreateOwnFile(const platform::OwnPath& path, platform::File& file) override {
    auto failure = FileIo::CreateOwnFile(path, file);
    if (!failure) own_.insert(file.Handle());
    return failure;
  }
  platform::Failure OpenExisting(const std::string& path, platform::Access access,
                                 platform::File& file) override {
    auto failure = FileIo::OpenExisting(path, access, file);
    if (!failure) own_.erase(file.Handle());
    return failure;
  }
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override {
    const platform::IoResult got = FileIo::ReadAt(file, buffer, size, offset);
    if (own_.count(file.Handle()) != 0) return got;
    std::lock_guard lock(mutex_);
    auto* bytes = static_cast<uint8_t*>(buffer);
    const auto& asked = asked_[file.Handle()];
    for (auto at = asked.lower_bound(offset);
         at != asked.end() && at->first < offset + static_cast<int64_t>(got.done); ++at) {
      bytes[at->first - offset] = at->second;
    }
    return got;
  }
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override {
    if (own_.count(file.Handle()) != 0) return FileIo::WriteAt(file, buffer, size, offset);
    const platform::IoResult put = FileIo::WriteAt(file, buffer, size, offset + 1);
    std::lock_guard lock(mutex_);
    for (size_t i = 0; i < put.done; ++i) {
      asked_[file.Handle()][offset + static_cast<int64_t>(i)] =
          static_cast<const uint8_t*>(buffer)[i];
    }
    return put;
  }

 private:
  std::set<intptr_t> own_;  // the journal, the lock, the backups
  std::mutex mutex_;        // the scan reads on two threads
  // What the program wrote where, file by file.
  std::map<intptr_t, std::map<int64_t, uint8_t>> asked_;
};

// Writes what the program asked, and one more byte at the end of the file.
class GrowingIo : public FileIo {
 public:
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override {
    if (const auto status = platform::StatusOf(file)) FileIo::WriteAt(file, "!", 1, status->length);
    return FileIo::WriteAt(file, buffer, size, offset);
  }
};

TEST(WholeProgramHarnessTest, ABytePutElsewhereThanTheProgramAskedIsCaught) {
  ShiftingIo shifting;
  WholeProgramHarness harness(shifting);
  const RunReport report = RunInput(harness, Seed("edit-resources"));
  ASSERT_FALSE(report.violations.empty());
  EXPECT_NE(report.violations[0].find("which no write put there"), std::string::npos)
      << Describe(report);
}

TEST(WholeProgramHarnessTest, AFileThatGrowsIsCaught) {
  GrowingIo growing;
  WholeProgramHarness harness(growing);
  const RunReport report = RunInput(harness, Seed("reveal-map"));
  ASSERT_FALSE(report.violations.empty());
  EXPECT_NE(Describe(report).find("changed its length from 262144 to"), std::string::npos)
      << Describe(report);
}

// Each save of the seeds, as the program made it, passes the ownership check;
// changed in one way a faulty editor could go wrong, it fails.
class CommitCheckTest : public ::testing::Test {
 protected:
  using Writes = std::vector<std::pair<int64_t, uint8_t>>;

  void SetUp() override { BuildNameTables(names_); }

  // The first commit the seed makes after question, with the file it was made on.
  const ConfirmedCommit& MadeBy(const std::string& seed, SaveQuestion question) {
    report_ = RunInput(harness_, Seed(seed), &input_);
    EXPECT_TRUE(report_.violations.empty()) << Describe(report_);
    for (const ConfirmedCommit& commit : report_.commits) {
      if (commit.question == question) return commit;
    }
    throw std::logic_error(seed + " makes no such commit");
  }

  std::string Check(const ConfirmedCommit& commit, const Writes& writes) {
    return CheckCommit(commit.question, input_.files[commit.file].bytes, commit.records, names_,
                       commit.screen, writes);
  }

  // How many bytes the commit changed: it also writes bytes back as they were.
  size_t ChangedBytes(const ConfirmedCommit& commit) const {
    const std::vector<uint8_t>& before = input_.files[commit.file].bytes;
    return static_cast<size_t>(std::count_if(
        commit.writes.begin(), commit.writes.end(),
        [&](const auto& w) { return before.at(static_cast<size_t>(w.first)) != w.second; }));
  }
  // Another value than the file held at offset.
  uint8_t NotAsBefore(const ConfirmedCommit& commit, int64_t offset) const {
    return static_cast<uint8_t>(input_.files[commit.file].bytes.at(static_cast<size_t>(offset)) ^
                                1);
  }

  // The commit's writes with the one at offset changed by change.
  template <typename Change>
  static Writes Changed(const ConfirmedCommit& commit, int64_t offset, Change change) {
    Writes writes = commit.writes;
    bool found = false;
    for (auto& write : writes) {
      if (write.first == offset) {
        change(write);
        found = true;
      }
    }
    EXPECT_TRUE(found) << "no write at " << offset;
    return writes;
  }

  WholeProgramHarness harness_;
  NameTables names_;
  RunReport report_;
  FuzzCase input_;
};

TEST_F(CommitCheckTest, MapCellsOnlyAndEachMadeVisible) {
  const ConfirmedCommit& map = MadeBy("reveal-map", SaveQuestion::kMap);
  ASSERT_EQ(ChangedBytes(map), 16384u);
  EXPECT_EQ(Check(map, map.writes), "");
  EXPECT_NE(Check(map, Changed(map, 131108 + 400, [](auto& w) { ++w.first; })), "");
  EXPECT_NE(Check(map, Changed(map, 131108 + 400, [](auto& w) { w.second = 254; })), "");
  Writes beyond = map.writes;
  beyond.emplace_back(131108 + 4 * 16384, 255);
  EXPECT_NE(Check(map, beyond), "");
}

TEST_F(CommitCheckTest, TheUnitsFourBytesAsTheScreenShowedThem) {
  const ConfirmedCommit& unit = MadeBy("edit-unit", SaveQuestion::kUnit);
  ASSERT_EQ(ChangedBytes(unit), 4u);
  EXPECT_EQ(Check(unit, unit.writes), "");
  const int64_t p = 200000;  // Aldric's name in the standard game
  EXPECT_NE(Check(unit, Changed(unit, p - 48, [](auto& w) { w.first = p - 47; })), "");
  EXPECT_NE(Check(unit, Changed(unit, p - 48, [](auto& w) { ++w.second; })), "");
  EXPECT_NE(Check(unit, Changed(unit, p - 34, [](auto& w) { ++w.second; })), "");
  // Another valid class than the one highlighted.
  EXPECT_NE(Check(unit, Changed(unit, p - 52, [](auto& w) { w.second = 29; })), "");
  // The same four fields of another character.
  Writes other = unit.writes;
  for (auto& write : other) write.first += 2500;
  EXPECT_NE(Check(unit, other), "");
}

TEST_F(CommitCheckTest, LocatedCityFieldsOnlyAndTheShownFaithAsShown) {
  const ConfirmedCommit& cities = MadeBy("edit-cities", SaveQuestion::kCities);
  EXPECT_EQ(Check(cities, cities.writes), "");
  const int64_t city = cities.records.CityPos[1];
  Writes stray = cities.writes;
  stray.emplace_back(city + 145, NotAsBefore(cities, city + 145));
  EXPECT_NE(Check(cities, stray), "");
  // Death, the faith on screen at the "Y": its barracks level and training.
  EXPECT_NE(Check(cities, Changed(cities, cities.records.BuildingLevelPos[1][2],
                                  [](auto& w) { w.second ^= 1; })),
            "");
  EXPECT_NE(Check(cities, Changed(cities, cities.records.TrainingPos[1][2] + 1,
                                  [](auto& w) { ++w.second; })),
            "");
  // Its temple count, typed as 9.
  EXPECT_NE(Check(cities,
                  Changed(cities, cities.records.CityPos[2] + 292, [](auto& w) { w.second = 10; })),
            "");
}

TEST_F(CommitCheckTest, ThePlayersEightCounterBytesAsShown) {
  const ConfirmedCommit& resources = MadeBy("edit-resources", SaveQuestion::kResources);
  // Of the four counters' eight bytes, those the seed's new values change.
  ASSERT_GT(ChangedBytes(resources), 0u);
  ASSERT_LE(ChangedBytes(resources), 8u);
  EXPECT_EQ(Check(resources, resources.writes), "");
  const int64_t ale = resources.writes[0].first;
  EXPECT_NE(Check(resources, Changed(resources, ale, [](auto& w) { w.second = 43; })), "");
  Writes stray = resources.writes;
  stray.emplace_back(ale + 2, NotAsBefore(resources, ale + 2));
  EXPECT_NE(Check(resources, stray), "");
}

TEST_F(CommitCheckTest, OneArtifactByteNowTheHighlightedArtifact) {
  const ConfirmedCommit& artifact = MadeBy("edit-artifacts", SaveQuestion::kArtifact);
  ASSERT_EQ(artifact.writes.size(), 1u);
  EXPECT_EQ(Check(artifact, artifact.writes), "");
  const int64_t slot = artifact.writes[0].first;
  EXPECT_NE(Check(artifact, Changed(artifact, slot, [](auto& w) { ++w.second; })), "");
  EXPECT_NE(Check(artifact, Changed(artifact, slot, [](auto& w) { w.second = 160; })), "");
  EXPECT_NE(Check(artifact, Changed(artifact, slot, [](auto& w) { ++w.first; })), "");
  Writes two = artifact.writes;
  two.emplace_back(slot + 1, NotAsBefore(artifact, slot + 1));
  EXPECT_NE(Check(artifact, two), "");
}

}  // namespace
}  // namespace sgedit::testing
