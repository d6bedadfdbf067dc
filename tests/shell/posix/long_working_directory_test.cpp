// SPDX-License-Identifier: MIT
// A working directory longer than the system's limit for a path: it can be
// entered one level at a time, but the SAVEGAME directory below it cannot be
// read by its whole name, and the listing says why instead of finding nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/app.h"
#include "shell/picker.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::RowText;

class LongWorkingDirectoryTest : public ::testing::Test {
 protected:
  // 24 levels of 201 bytes: more than Linux's 4096 and any other system's limit.
  static constexpr int kLevels = 24;

  void SetUp() override {
    for (int level = 0; level < kLevels; ++level) {
      ASSERT_EQ(mkdir(name_.c_str(), 0700), 0) << std::strerror(errno);
      ASSERT_EQ(chdir(name_.c_str()), 0) << std::strerror(errno);
    }
    testing::MakeDirectory("SAVEGAME");
    std::ofstream("SAVEGAME/GAME1") << "x";
  }

  // Taken down the way it was built, with short relative names.
  void TearDown() override {
    std::filesystem::remove_all("SAVEGAME");
    for (int level = 0; level < kLevels; ++level) {
      ASSERT_EQ(chdir(".."), 0);
      ASSERT_EQ(rmdir(name_.c_str()), 0);
    }
  }

  const std::string name_ = std::string(200, 'd');
  testing::TempDir dir_;
  testing::ScopedCurrentDir in_dir_{dir_.path()};
};

TEST_F(LongWorkingDirectoryTest, TheListingGivesTheSystemsReason) {
  SaveGameListing listing;
  const ListingOutcome outcome =
      ListSaveGames(SystemFileIo(), SaveGamePlace(SystemFileIo().CurrentDirectory()), listing);
  EXPECT_FALSE(outcome.found);
  EXPECT_EQ(outcome.failure, std::strerror(ENAMETOOLONG));
}

TEST_F(LongWorkingDirectoryTest, TheShellShowsTheReasonAndGoesOnToTheMenu) {
  testing::ScriptedConsole t;
  testing::ScratchState state;
  t.keys = {keys::kEnter, keys::kEsc, keys::kEsc};
  App app(t.console, state.store, SaveGamePlace(SystemFileIo().CurrentDirectory()));
  app.Run();
  EXPECT_EQ(t.keys.Remaining(), 0u);
  const Screen& s = t.Shown(0);
  EXPECT_EQ(s.Text(22, 1, 22), "    I could not read \021");
  EXPECT_EQ(s.Text(22, 71, 10), "/SAVEGAME/");
  EXPECT_EQ(RowText(s, 23), "    " + std::string(std::strerror(ENAMETOOLONG)) + ".");
  EXPECT_EQ(RowText(s, 24), "    Press any key to continue");
  EXPECT_EQ(RowText(t.Shown(1), 22), "Use up or down arrow to make selection and press <enter>.");
}

}  // namespace
}  // namespace sgedit
