// SPDX-License-Identifier: MIT
// The structure scan when the system does not give the file's bytes: a
// mapping refused, a read that fails, a file that becomes shorter while it is
// scanned, on the mapped and the read path.
#include <gtest/gtest.h>

#include <string>

#include "savegame/block_window.h"
#include "savegame/structure_scan.h"
#include "testing/failing_disk.h"
#include "testing/savegame_builder.h"
#include "testing/scan_path_io.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::BuildStandardGame;
using testing::FailingIo;
using testing::GameOptions;
using testing::PlaceTag;
using testing::SaveGameImage;
using testing::ScanPath;
using testing::ScanPathIo;
using testing::ShrinkingIo;
using testing::TempDir;

constexpr size_t kBlock = static_cast<size_t>(kBlockSize);

struct Scanned {
  ScanVerdict verdict;
  LocatedRecords records;
};

Scanned ScanWith(FileIo& io, const std::string& path) {
  SaveGame save(io);
  EXPECT_EQ(save.OpenSaveGame(path), std::nullopt);
  Scanned scanned;
  ScanProgress unseen;
  scanned.verdict = ScanSaveGame(save, scanned.records, unseen);
  return scanned;
}

SaveGameImage Standard(size_t size) {
  GameOptions options;
  options.size = size;
  options.filler = testing::Filler::kRandom;
  return BuildStandardGame(options).image;
}

TEST(ScanReadFailureTest, AMappingTheSystemRefusesIsReadInstead) {
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  Standard(5 * kBlock).WriteTo(path);
  ScanPathIo reading(ScanPath::kRead);
  const Scanned read = ScanWith(reading, path);
  ASSERT_EQ(read.verdict.result, ScanResult::kAccepted);
  for (const int nth : {1, 2, 3}) {
    FailingIo io;
    io.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kMap, nth, false, ENOMEM}};
    const Scanned scanned = ScanWith(io, path);
    EXPECT_EQ(scanned.verdict.result, ScanResult::kAccepted) << nth;
    EXPECT_EQ(scanned.records.UseTagPos, read.records.UseTagPos) << nth;
    EXPECT_EQ(scanned.records.CityPos, read.records.CityPos) << nth;
    EXPECT_EQ(scanned.records.TrainingPos, read.records.TrainingPos) << nth;
  }
}

TEST(ScanReadFailureTest, AFailedReadTurnsTheFileAwayWithTheReason) {
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  Standard(3 * kBlock).WriteTo(path);
  for (const int nth : {2, 4}) {
    FailingIo io;
    io.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kMap, 1, true, ENODEV},
                 {FailingIo::Target::kSaveGame, FailingIo::Call::kRead, nth, false, EIO}};
    const Scanned scanned = ScanWith(io, path);
    EXPECT_EQ(scanned.verdict.result, ScanResult::kUnreadable) << nth;
    EXPECT_EQ(scanned.verdict.reason, "Input/output error") << nth;
  }
}

TEST(ScanReadFailureTest, AFileThatBecomesShorterDuringTheScanIsTurnedAwayWithTheReason) {
  // "LS_USE" in the fourth block, so that the "LS_PLR" search loads it again
  // and reads it before anything else does; "LS_REG" at the very end, so
  // that the scan loads at least ten blocks (seven, and three again) and the
  // last two of them lie past either length the file is cut to.
  constexpr size_t kLength = 7 * kBlock + 100;
  SaveGameImage image(kLength, testing::Filler::kRandom, 5);
  PlaceTag(image, kSprTagOffset, "LS_SPR");
  PlaceTag(image, 3 * kBlock + 50'000, "LS_USE");
  PlaceTag(image, 4 * kBlock + 60'000, "LS_PLR");
  PlaceTag(image, kLength - 6, "LS_REG");
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  for (const ScanPath scan_path : {ScanPath::kMapped, ScanPath::kRead}) {
    for (const int nth : {1, 2, 3, 4, 5, 6, 8, 9}) {
      for (const uintmax_t keep : {uintmax_t{kBlock + 5000}, uintmax_t{5 * kBlock}}) {
        image.WriteTo(path);
        ShrinkingIo io(scan_path, path, nth, keep);
        const Scanned scanned = ScanWith(io, path);
        const std::string what = std::string(NameOf(scan_path)) + " call " + std::to_string(nth) +
                                 " keep " + std::to_string(keep);
        EXPECT_EQ(scanned.verdict.result, ScanResult::kUnreadable) << what;
        EXPECT_EQ(scanned.verdict.reason, platform::kFileBecameShorter) << what;
      }
    }
  }
}

}  // namespace
}  // namespace sgedit
