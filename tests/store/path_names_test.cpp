// SPDX-License-Identifier: MIT
// The parts of a path the state directory's names are made from.
#include "store/path_names.h"

#include <gtest/gtest.h>

#include "platform/file_system.h"

namespace sgedit {
namespace {

TEST(PathNamesTest, APathSplitsIntoItsDirectoryAndItsLastName) {
  const std::string sep(1, platform::kPathSeparator);
  const struct {
    std::string path;
    std::string directory;
    std::string name;
  } cases[] = {
      {"/games/SAVEGAME/GAME1.SAV", "/games/SAVEGAME", "GAME1.SAV"},
      {"/GAME1.SAV", "/", "GAME1.SAV"},
      {"GAME1.SAV", ".", "GAME1.SAV"},
      {"SAVEGAME/", "SAVEGAME", ""},
      {"games" + sep + "GAME1.SAV", "games", "GAME1.SAV"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirectoryOf(c.path), c.directory) << c.path;
    EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
  }
}

TEST(PathNamesTest, HexDigitsAreLowerCaseAndPaddedToAtLeastTheWidthAsked) {
  EXPECT_EQ(HexDigits(0x803, 0), "803");
  EXPECT_EQ(HexDigits(0xABC, 8), "00000abc");
  EXPECT_EQ(HexDigits(0xFFFFFFFFFFFFFFFF, 8), "ffffffffffffffff");
}

}  // namespace
}  // namespace sgedit
