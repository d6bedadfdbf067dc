// SPDX-License-Identifier: MIT

#include "shell/savegame_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::MakeDirectory;
using testing::TempDir;

// What FindSaveGamePlace made of a directory: its refusal, or the place as
// "parent|named" with the parent below the test's own directory.
struct Found {
  std::string refusal;
  std::string place;
  bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
  *out << "{refusal '" << found.refusal << "', place '" << found.place << "'}";
}

class FindSaveGamePlaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SystemFileIo().ResolveDirectory(dir_.path(), root_), std::nullopt);
  }

  // Relative names are taken from the test's directory.
  Found Find(const std::string& dir) const {
    const testing::ScopedCurrentDir in_root(root_);
    SaveGamePlace place(".");
    const platform::Failure refusal = FindSaveGamePlace(SystemFileIo(), dir, place);
    if (refusal) return {*refusal, ""};
    const std::string below = root_ + platform::kPathSeparator;
    std::string parent = place.parent;
    if (parent.starts_with(below)) parent.replace(0, below.size(), "ROOT/");
    for (char& c : parent) {
      if (c == platform::kPathSeparator) c = '/';
    }
    return {"", parent + "|" + place.named};
  }

  void Touch(const std::string& name) const { std::ofstream(dir_.Path(name)) << "x"; }

  TempDir dir_;
  std::string root_;
};

TEST_F(FindSaveGamePlaceTest, TakesAGameDirectoryOrASaveGameDirectoryAndRefusesTheRest) {
  MakeDirectory(dir_.Path("game"));
  MakeDirectory(dir_.Path("game/SAVEGAME"));
  Touch("game/SAVEGAME/GAME1.SAV");
  MakeDirectory(dir_.Path("lower"));
  MakeDirectory(dir_.Path("lower/savegame"));
  MakeDirectory(dir_.Path("saves"));
  MakeDirectory(dir_.Path("saves/SaveGame"));
  MakeDirectory(dir_.Path("nested"));
  MakeDirectory(dir_.Path("nested/SAVEGAME"));
  MakeDirectory(dir_.Path("nested/SAVEGAME/SAVEGAME"));
  MakeDirectory(dir_.Path("plain"));
  Touch("plain/SAVEGAME");
  Touch("file");
  const std::string absolute_game = dir_.Path("game");

  const struct {
    std::string dir;
    Found found;
  } cases[] = {
      {"game", {"", "ROOT/game|"}},
      {absolute_game, {"", "ROOT/game|"}},
      {"game/", {"", "ROOT/game|"}},
      {"game/SAVEGAME/..", {"", "ROOT/game|"}},
      // A SAVEGAME of another case is looked up as at a start in the directory.
      {"lower", {"", "ROOT/lower|"}},
      {"saves", {"", "ROOT/saves|"}},
      // A SAVEGAME directory itself, by its name in any case.
      {"game/SAVEGAME", {"", "ROOT/game|SAVEGAME"}},
      {"lower/savegame", {"", "ROOT/lower|savegame"}},
      {"saves/SaveGame/", {"", "ROOT/saves|SaveGame"}},
      // One that holds a SAVEGAME is taken as the game's directory.
      {"nested/SAVEGAME", {"", "ROOT/nested/SAVEGAME|"}},
      {"missing", {"does not exist", ""}},
      {"file", {"is not a directory", ""}},
      {"plain", {"holds no SAVEGAME directory, nor is it one", ""}},
      {"plain/..", {"holds no SAVEGAME directory, nor is it one", ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.dir), c.found) << c.dir;
}

}  // namespace
}  // namespace sgedit
