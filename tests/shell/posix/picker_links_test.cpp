// SPDX-License-Identifier: MIT
// The picker over what only POSIX systems put in a directory as a matter of
// course: symbolic links and FIFOs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "shell/picker.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

TEST(ListSaveGamesLinksTest, ListsALinkToAFileButNotToADirectoryNorAFifo) {
  testing::TempDir dir;
  const std::string saves = testing::SaveGameDirIn(dir.path());
  testing::MakeDirectory(saves);
  std::ofstream(saves + "GAME1") << "x";
  testing::MakeDirectory(saves + "SUBDIR");
  ASSERT_EQ(symlink("SUBDIR", (saves + "DIRLINK").c_str()), 0);
  ASSERT_EQ(symlink("GAME1", (saves + "FILELINK").c_str()), 0);
  ASSERT_EQ(symlink("MISSING", (saves + "DANGLING").c_str()), 0);
  ASSERT_EQ(mkfifo((saves + "FIFO").c_str(), 0600), 0);

  SaveGameListing listing;
  ASSERT_TRUE(ListSaveGames(SystemFileIo(), SaveGamePlace(dir.path()), listing).found);
  EXPECT_EQ(listing.FileNames, (std::vector<std::string>{"FILELINK", "GAME1"}));
}

}  // namespace
}  // namespace sgedit
