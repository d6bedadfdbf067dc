// SPDX-License-Identifier: MIT
// `sgedit DIR` with DIR a symbolic link: the place is the directory the link
// leads to, as the current directory would be after a cd into the link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "shell/savegame_dir.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

TEST(FindSaveGamePlaceLinksTest, ALinkIsTakenAsTheDirectoryItLeadsTo) {
  testing::TempDir dir;
  std::string root;
  ASSERT_EQ(SystemFileIo().ResolveDirectory(dir.path(), root), std::nullopt);
  testing::MakeDirectory(root + "/game");
  testing::MakeDirectory(root + "/game/SAVEGAME");
  std::ofstream(root + "/file") << "x";
  ASSERT_EQ(symlink("game", (root + "/to-game").c_str()), 0);
  ASSERT_EQ(symlink("game/SAVEGAME", (root + "/to-saves").c_str()), 0);
  ASSERT_EQ(symlink("missing", (root + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("file", (root + "/to-file").c_str()), 0);

  const struct {
    std::string link;
    std::string refusal;
    std::string parent;
    std::string named;
  } cases[] = {
      {"to-game", "", root + "/game", ""},
      // Known as a SAVEGAME directory by the name of what it leads to.
      {"to-saves", "", root + "/game", "SAVEGAME"},
      {"dangling", "does not exist", "", ""},
      {"to-file", "is not a directory", "", ""},
  };
  for (const auto& c : cases) {
    SaveGamePlace place("");
    const platform::Failure refusal = FindSaveGamePlace(SystemFileIo(), root + "/" + c.link, place);
    EXPECT_EQ(refusal.value_or(""), c.refusal) << c.link;
    if (refusal) continue;
    EXPECT_EQ(place.parent, c.parent) << c.link;
    EXPECT_EQ(place.named, c.named) << c.link;
  }
}

}  // namespace
}  // namespace sgedit
