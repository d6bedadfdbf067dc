// SPDX-License-Identifier: MIT
// A FIFO in place of a saved game, which only POSIX systems have.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "savegame/save_file.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

TEST(SaveFileOpenTest, RefusesAFifoWithoutWaitingForAWriter) {
  testing::TempDir dir;
  const std::string fifo = dir.Path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  SaveGame save;
  EXPECT_EQ(save.OpenSaveGame(fifo), "Not a regular file");
  EXPECT_FALSE(save.IsOpen());
}

}  // namespace
}  // namespace sgedit
