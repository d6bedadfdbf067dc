// The editor's outer flow: listing, picking and scanning saved games, the main
// menu and its dispatch, and the end of the program.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"
#include "editors/artifacts/artifact_editor.h"
#include "editors/character/character_lookup.h"
#include "savegame/file_io.h"
#include "savegame/save_file.h"
#include "savegame/state_store.h"
#include "savegame/structure_scan.h"
#include "shell/picker.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

class App {
 public:
  // The saved games are read and written through io; tests put one in
  // between to watch every write.
  // The journal and the backups go to state.
  App(Console& console, StateStore& state, FileIo& io = SystemFileIo());

  // Runs until the user ends the program (or a quit is requested); the screen
  // is then cleared and the saved game closed.
  void Run();

  const std::string& SaveGamePath() const { return save_game_path_; }

 private:
  enum class Step { kListing, kPicking, kMenu, kEnd };

  Step List();
  Step Pick();
  Step Menu();
  void Dispatch();
  // Asks for a character's name and finds it; says so when it cannot.
  bool LookUpCharacter();
  void EditUnit();
  void EditArtifacts();
  void DrawMenuEntries();

  // Opens the picked file, undoes what a commit cut short left in it, and
  // scans it; false when it was turned away.
  bool Open(const std::string& name);
  // Closes the saved game, and removes what its commits left in the state
  // directory once it is no longer needed.
  void Close();

  Console& console_;
  StateStore& state_;
  SaveGame save_game_;
  LocatedRecords records_;
  SaveGameListing listing_;
  NameTables names_;
  CharacterLookup lookup_;
  ArtifactChoice artifacts_;
  std::string save_game_path_;
  int16_t menu_selection_ = 1;
};

}  // namespace sgedit
