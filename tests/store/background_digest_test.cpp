// SPDX-License-Identifier: MIT
// The digest worked out on threads of its own after the open: the same as the
// pages of the whole file hashed at once give, and nothing when the file
// cannot be read whole. Each case runs with the file mapped and with every
// mapping refused, as on a system that does not map (the threads read then).
#include "store/background_digest.h"

#include <gtest/gtest.h>

#include <atomic>

#include <filesystem>
#include <string>

#include "testing/failing_disk.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::SaveGameImage;
using testing::TempDir;

// The threads' pieces, the scans' blocks.
constexpr int64_t kPiece = 4 << 20;

constexpr bool kMappingRefused[] = {false, true};

void RefuseMappings(FailingIo& io) {
  io.faults.push_back({FailingIo::Target::kSaveGame, FailingIo::Call::kMap, 1, true, ENODEV});
}

const char* WayOf(bool mapping_refused) { return mapping_refused ? "read" : "mapped"; }

TEST(BackgroundDigestTest, GivesTheDigestOfTheWholeFile) {
  // Lengths around the pieces and the 4 KiB pages.
  const int64_t lengths[] = {
      1, 4096, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 3 * kPiece + 5 * 4096 + 123};
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  for (const int64_t length : lengths) {
    SaveGameImage(static_cast<size_t>(length), testing::Filler::kRandom,
                  static_cast<unsigned>(length))
        .WriteTo(path);
    for (const bool mapping_refused : kMappingRefused) {
      FailingIo io;
      if (mapping_refused) RefuseMappings(io);
      SaveGame save(io);
      ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
      BackgroundDigest digest(save);
      EXPECT_EQ(digest.Wait(), testing::DigestOfFileAt(path))
          << length << " bytes, " << WayOf(mapping_refused);
    }
  }
}

TEST(BackgroundDigestTest, NothingWhenAReadFails) {
  constexpr int64_t kLength = 3 * kPiece + 123;
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  SaveGameImage(kLength, testing::Filler::kRandom, 3).WriteTo(path);
  for (const int nth : {1, 4}) {
    FailingIo io;
    RefuseMappings(io);
    io.faults.push_back({FailingIo::Target::kSaveGame, FailingIo::Call::kRead, nth, false, EIO});
    SaveGame save(io);
    ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
    BackgroundDigest digest(save);
    EXPECT_EQ(digest.Wait(), std::nullopt) << "read " << nth << " failed";
  }
}

TEST(BackgroundDigestTest, NothingWhenTheFileBecameShorter) {
  // Whole pages: the mapped file's last page stays mapped when one byte goes.
  constexpr int64_t kLength = 3 * kPiece + 8 * 4096;
  struct Case {
    const char* what;
    bool while_hashed;  // else before the digest starts
    int64_t cut_to;
  };
  const Case cases[] = {
      {"one byte shorter before the start", false, kLength - 1},
      // Cut once two pieces are mapped or read: every piece yet to be hashed
      // has pages gone.
      {"cut into the first piece while hashed", true, kPiece / 2},
  };
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  for (const Case& c : cases) {
    for (const bool mapping_refused : kMappingRefused) {
      SaveGameImage(kLength, testing::Filler::kRandom, 5).WriteTo(path);
      const auto cut = [&] { std::filesystem::resize_file(testing::PathOf(path), c.cut_to); };
      FailingIo io;
      if (mapping_refused) RefuseMappings(io);
      SaveGame save(io);
      ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
      // The hook hears the count as it is when a call ends, which the other
      // thread may have moved on past 2 already.
      std::atomic<bool> cut_once = false;
      if (c.while_hashed) {
        io.after = [&](FailingIo::Target target, FailingIo::Call call, int n) {
          const bool loads = call == FailingIo::Call::kMap || call == FailingIo::Call::kRead;
          if (target == FailingIo::Target::kSaveGame && loads && n >= 2 &&
              !cut_once.exchange(true)) {
            cut();
          }
        };
      } else {
        cut();
      }
      BackgroundDigest digest(save);
      EXPECT_EQ(digest.Wait(), std::nullopt) << c.what << ", " << WayOf(mapping_refused);
    }
  }
}

}  // namespace
}  // namespace sgedit
