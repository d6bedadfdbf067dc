// SPDX-License-Identifier: MIT
// The editor's outer flow: listing, picking and scanning saved games, the main
// menu and its dispatch, and the end of the program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"
#include "platform/file_io.h"
#include "shell/picker.h"
#include "shell/savegame_dir.h"
#include "store/state_directory.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

class App {
 public:
  // The saved games are those of the SAVEGAME directory of games, read and
  // written through io; tests put one in between to watch every write. The
  // journal and the backups go to state.
  App(Console& console, const StateDirectory& state, SaveGamePlace games,
      FileIo& io = SystemFileIo());

  // Runs until the user ends the program (or a quit is requested); the screen
  // is then cleared and the saved game closed. Gives what each editor the
  // user ran came to, in order.
  std::vector<EditOutcome> Run();

 private:
  enum class Step { kListing, kPicking, kMenu, kEnd };

  Step List();
  Step Pick();
  Step Menu();
  EditOutcome Dispatch();
  void DrawMenuEntries();

  // Opens the picked file, undoes what a commit cut short left in it, and
  // scans it; false when it was turned away.
  bool Open(const std::string& name);
  // Closes the saved game, and removes what its commits left in the state
  // directory once it is no longer needed.
  void Close();

  Console& console_;
  const StateDirectory& state_;
  const SaveGamePlace games_;
  FileIo& io_;
  NameTables names_;
  SaveGameListing listing_;
  std::optional<EditSession> session_;
  std::vector<EditOutcome> outcomes_;
  int16_t menu_selection_ = 1;
};

}  // namespace sgedit
