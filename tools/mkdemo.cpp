// SPDX-License-Identifier: MIT
// sgedit-mkdemo DIR: writes DIR/SAVEGAME/ with generated saved games to try
// the editor on, two of them broken so that the rejections can be seen. The
// good ones sort first, so the picker opens on one that the editor accepts.
#include <filesystem>
#include <iostream>
#include <string>

#include "testing/savegame_builder.h"

namespace {

using sgedit::testing::BuildStandardGame;
using sgedit::testing::GameOptions;

void MakeDirectory(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directory(path, error);
  if (error) throw std::runtime_error("cannot create " + path + ": " + error.message());
}

}  // namespace

int main(int argc, char** argv) {
  // An option (--help, say) is no directory: it gets the usage, not a
  // directory of that name. A directory whose name starts with '-' is
  // given as ./-name.
  if (argc != 2 || argv[1][0] == '-') {
    std::cerr << "usage: sgedit-mkdemo DIR\n";
    return 2;
  }
  try {
    const std::string dir = std::string(argv[1]) + "/SAVEGAME/";
    MakeDirectory(argv[1]);
    MakeDirectory(dir);

    BuildStandardGame().image.WriteTo(dir + "GAME1.SAV");

    GameOptions larger;
    larger.size = 3 * 1024 * 1024;  // long enough to see the progress dots
    larger.filler = sgedit::testing::Filler::kNonMatching;
    larger.player = "Kael the Bold";
    BuildStandardGame(larger).image.WriteTo(dir + "GAME2.SAV");

    GameOptions quest;
    quest.characters = {{"Elowen", 70, 33, 2500, {161 + 27}}, {"Brann", 43, 50, 900, {}}};
    quest.player = "Elowen";
    BuildStandardGame(quest).image.WriteTo(dir + "QUEST10.SAV");

    // No "LS_USE" tag: rejected as having the wrong structure.
    auto untagged = BuildStandardGame();
    untagged.image.Zero(untagged.layout.use_tag, 6);
    untagged.image.WriteTo(dir + "UNTAGGED.SAV");

    // Cut off before the map ends: rejected as having no map.
    auto truncated = BuildStandardGame();
    truncated.image.Truncate(150000);
    truncated.image.WriteTo(dir + "SHORT.SAV");

    std::cout << "wrote the demo saved games to " << dir << "\n";
  } catch (const std::exception& e) {
    std::cerr << "sgedit-mkdemo: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
