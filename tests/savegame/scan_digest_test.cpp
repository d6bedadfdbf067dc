// SPDX-License-Identifier: MIT
// The digest the structure scan leaves on the saved game, and what a file
// that becomes shorter while it is scanned gives, on the mapped and the read
// path.
#include <gtest/gtest.h>

#include <functional>

#include "savegame/block_window.h"
#include "savegame/file_digest.h"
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

uint64_t DigestOnDisk(const std::string& path) {
  platform::File file;
  EXPECT_EQ(platform::OpenExisting(path, platform::Access::kReadOnly, file), std::nullopt);
  const auto status = platform::StatusOf(file);
  uint64_t digest = 0;
  EXPECT_EQ(DigestOfFile(SystemFileIo(), file, status->length, digest), std::nullopt);
  return digest;
}

struct Scanned {
  ScanVerdict verdict;
  std::optional<uint64_t> digest;
};

Scanned ScanWith(FileIo& io, const std::string& path) {
  SaveGame save(io);
  EXPECT_EQ(save.OpenSaveGame(path), std::nullopt);
  // What an earlier scan of another file left must not survive a rejection.
  save.SetKnownDigest(1);
  LocatedRecords records;
  ScanProgress unseen;
  Scanned scanned{ScanSaveGame(save, records, unseen), save.KnownDigest()};
  return scanned;
}

SaveGameImage Standard(size_t size, bool parts_last) {
  GameOptions options;
  options.size = size;
  options.filler = testing::Filler::kRandom;
  options.parts_last = parts_last;
  return BuildStandardGame(options).image;
}

// Random bytes with the four tags where the case puts them.
SaveGameImage TagsAt(size_t size, size_t use_tag, size_t plr_tag, size_t reg_tag) {
  SaveGameImage image(size, testing::Filler::kRandom, 5);
  PlaceTag(image, kSprTagOffset, "LS_SPR");
  PlaceTag(image, use_tag, "LS_USE");
  PlaceTag(image, plr_tag, "LS_PLR");
  PlaceTag(image, reg_tag, "LS_REG");
  return image;
}

TEST(ScanDigestTest, AnAcceptedFileHasTheDigestOfTheWholeFile) {
  const struct {
    const char* what;
    SaveGameImage image;
  } cases[] = {
      {"shorter than a block", BuildStandardGame().image},
      {"records first, several blocks", Standard(7 * kBlock + 4095, false)},
      {"filler before every record", Standard(5 * kBlock + 123, true)},
      // The "LS_PLR" search starts in the block the "LS_USE" one ended in, and
      // "LS_REG" stands across the next boundary: blocks loaded twice.
      {"tags at block boundaries",
       TagsAt(6 * kBlock + 777, 2 * kBlock, 3 * kBlock - 1, 4 * kBlock - 3)},
      // Most of the file lies after "LS_REG", hashed after the searches.
      {"tags early in a long file", TagsAt(9 * kBlock + 5, 300'000, 300'100, 300'200)},
      {"the file ends on a block boundary",
       TagsAt(4 * kBlock, 4 * kBlock - 30, 4 * kBlock - 20, 4 * kBlock - 6)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = dir.Path("GAME.SAV");
    c.image.WriteTo(path);
    const uint64_t expected = DigestOnDisk(path);
    for (const ScanPath scan_path : {ScanPath::kMapped, ScanPath::kRead}) {
      ScanPathIo io(scan_path);
      const Scanned scanned = ScanWith(io, path);
      EXPECT_EQ(scanned.verdict.result, ScanResult::kAccepted)
          << c.what << " " << NameOf(scan_path);
      EXPECT_EQ(scanned.digest, expected) << c.what << " " << NameOf(scan_path);
      if (scan_path == ScanPath::kMapped && platform::MapsFiles()) {
        EXPECT_GT(io.Mappings(), 0) << c.what;
      }
    }
  }
}

TEST(ScanDigestTest, AMappingTheSystemRefusesIsReadInstead) {
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  Standard(5 * kBlock, false).WriteTo(path);
  for (const int nth : {1, 2, 3}) {
    FailingIo io;
    io.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kMap, nth, false, ENOMEM}};
    const Scanned scanned = ScanWith(io, path);
    EXPECT_EQ(scanned.verdict.result, ScanResult::kAccepted) << nth;
    EXPECT_EQ(scanned.digest, DigestOnDisk(path)) << nth;
  }
}

TEST(ScanDigestTest, NoDigestWhenTheFileIsRejectedOrAReadFails) {
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  SaveGameImage no_reg = TagsAt(3 * kBlock, 400'000, 500'000, 600'000);
  no_reg.Zero(600'000, 6);
  no_reg.WriteTo(path);
  ScanPathIo mapped(ScanPath::kMapped);
  EXPECT_EQ(ScanWith(mapped, path).verdict.result, ScanResult::kWrongStructure);
  EXPECT_EQ(ScanWith(mapped, path).digest, std::nullopt);

  Standard(3 * kBlock, false).WriteTo(path);
  for (const int nth : {2, 4}) {
    FailingIo io;
    io.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kMap, 1, true, ENODEV},
                 {FailingIo::Target::kSaveGame, FailingIo::Call::kRead, nth, false, EIO}};
    const Scanned scanned = ScanWith(io, path);
    EXPECT_EQ(scanned.verdict.result, ScanResult::kUnreadable) << nth;
    EXPECT_EQ(scanned.verdict.reason, "Input/output error") << nth;
    EXPECT_EQ(scanned.digest, std::nullopt) << nth;
  }
}

TEST(ScanDigestTest, AFileThatBecomesShorterDuringTheScanIsTurnedAwayWithTheReason) {
  // "LS_USE" in the fourth block, so that the "LS_PLR" search loads it again
  // and reads it before anything else does; "LS_REG" in the fifth and two
  // more blocks after it that only the digest reads.
  const SaveGameImage image =
      TagsAt(7 * kBlock + 100, 3 * kBlock + 50'000, 4 * kBlock + 60'000, 4 * kBlock + 70'000);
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
        EXPECT_EQ(scanned.digest, std::nullopt) << what;
      }
    }
  }
}

}  // namespace
}  // namespace sgedit
