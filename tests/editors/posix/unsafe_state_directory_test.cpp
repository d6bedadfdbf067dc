// SPDX-License-Identifier: MIT
// What the editor says when the state directory, or a directory above it,
// would let another user turn sgedit's files elsewhere: which directory,
// what is wrong with it and what it must be, each on a row of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "editors/edit_session.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::RowText;
using testing::TempDir;

TEST(UnsafeStateDirectoryTest, TheMessageNamesTheDirectoryAndWhatItMustBe) {
  TempDir dir;
  TempDir home;
  const std::string path = dir.Path("GAME");
  testing::BuildStandardGame().image.WriteTo(path);
  const std::string above = home.Path("state");
  const std::string own = above + "/sgedit";
  std::filesystem::create_directories(own);
  const struct {
    const char* name;
    std::string chmod_dir;
    mode_t mode;
    std::string third_row;
  } cases[] = {
      {"the state directory", own, 0770,
       "It can be written by other users; it must be a directory only you can write."},
      {"a directory above it", above, 0777,
       "It can be written by anyone and has no sticky bit; it needs one, as /tmp has."},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(chmod(above.c_str(), 0700), 0);
    ASSERT_EQ(chmod(own.c_str(), 0700), 0);
    ASSERT_EQ(chmod(c.chmod_dir.c_str(), c.mode), 0);
    const StateDirectory state(own);
    NameTables names;
    EditSession session(names, state, SystemFileIo());
    ASSERT_EQ(session.Game().OpenSaveGame(path), std::nullopt);
    ChangeSet changes;
    changes.Write(7, 'Z');
    testing::ScriptedConsole t;
    t.keys.Add(" ");
    EXPECT_FALSE(session.Commit(t.console, changes)) << c.name;
    EXPECT_EQ(RowText(t.screen(), 22),
              "Nothing was written: sgedit keeps its journal and backups in or below")
        << c.name;
    EXPECT_EQ(RowText(t.screen(), 23), c.chmod_dir) << c.name;
    EXPECT_EQ(RowText(t.screen(), 24), c.third_row) << c.name;
  }
}

}  // namespace
}  // namespace sgedit
