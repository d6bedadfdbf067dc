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
  const testing::ScopedCurrentDir in_dir(dir.path());
  testing::MakeDirectory("SAVEGAME");
  std::ofstream("SAVEGAME/GAME1") << "x";
  testing::MakeDirectory("SAVEGAME/SUBDIR");
  ASSERT_EQ(symlink("SUBDIR", "SAVEGAME/DIRLINK"), 0);
  ASSERT_EQ(symlink("GAME1", "SAVEGAME/FILELINK"), 0);
  ASSERT_EQ(symlink("MISSING", "SAVEGAME/DANGLING"), 0);
  ASSERT_EQ(mkfifo("SAVEGAME/FIFO", 0600), 0);

  SaveGameListing listing;
  ASSERT_TRUE(ListSaveGames(listing).found);
  EXPECT_EQ(listing.FileNames, (std::vector<std::string>{"FILELINK", "GAME1"}));
}

}  // namespace
}  // namespace sgedit
