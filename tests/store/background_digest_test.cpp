// SPDX-License-Identifier: MIT
// The digest worked out on threads of its own after the open: the same as the
// pages of the whole file hashed at once give, and nothing when the file
// cannot be read whole.
#include "store/background_digest.h"

#include <gtest/gtest.h>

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

TEST(BackgroundDigestTest, GivesTheDigestOfTheWholeFile) {
  // Lengths around the threads' 256 KiB pieces and the 4 KiB pages.
  constexpr size_t kPiece = 256 * 1024;
  const size_t lengths[] = {
      1, 4096, kPiece - 1, kPiece, kPiece + 1, 2 * kPiece, 37 * kPiece + 5 * 4096 + 123};
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  for (const size_t length : lengths) {
    SaveGameImage(length, testing::Filler::kRandom, static_cast<unsigned>(length)).WriteTo(path);
    SaveGame save;
    ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
    BackgroundDigest digest(save);
    EXPECT_EQ(digest.Wait(), testing::DigestOfFileAt(path)) << length;
  }
}

TEST(BackgroundDigestTest, NothingWhenAReadFailsOrTheFileBecameShorter) {
  constexpr size_t kLength = 9 << 20;
  TempDir dir;
  const std::string path = dir.Path("GAME.SAV");
  SaveGameImage(kLength, testing::Filler::kRandom, 3).WriteTo(path);
  for (const int nth : {1, 20, 36}) {
    FailingIo io;
    io.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kRead, nth, false, EIO}};
    SaveGame save(io);
    ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
    BackgroundDigest digest(save);
    EXPECT_EQ(digest.Wait(), std::nullopt) << "read " << nth << " failed";
  }
  SaveGame save;
  ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
  std::filesystem::resize_file(testing::PathOf(path), kLength - 1);
  BackgroundDigest digest(save);
  EXPECT_EQ(digest.Wait(), std::nullopt) << "one byte shorter";
}

}  // namespace
}  // namespace sgedit
