// SPDX-License-Identifier: MIT
// What POSIX lets another program do to a saved game that sgedit holds open
// and Windows does not: rename a new file straight over it, or remove its
// last name while it stays open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "store/commit.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

TEST(CommitOnAPosixFileTest, NothingIsWrittenOnAFileRenamedOverOrRemoved) {
  testing::TempDir dir;
  testing::ScratchState state;
  const std::string path = dir.Path("GAME1.SAV");
  struct Case {
    const char* name;
    std::function<void()> other_program;
  } cases[] = {
      {"renamed over",
       [&] {
         std::ofstream(dir.Path("new"), std::ios::binary) << "abcdefgh";
         ASSERT_EQ(std::rename(dir.Path("new").c_str(), path.c_str()), 0);
       }},
      {"removed", [&] { ASSERT_EQ(unlink(path.c_str()), 0); }},
  };
  for (const Case& c : cases) {
    std::ofstream(path, std::ios::binary) << "abcdefgh";
    SaveGame save;
    WriteRecord save_record;
    ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
    c.other_program();
    ChangeSet change;
    change.Write(2, 'Z', 'c');
    EXPECT_EQ(CommitChanges(save, save_record, state.store, change).result,
              CommitResult::kFileChanged)
        << c.name;
    if (std::filesystem::exists(path)) {
      EXPECT_EQ(testing::ReadFileBytes(path), "abcdefgh") << c.name;
    }
  }
}

}  // namespace
}  // namespace sgedit
