// SPDX-License-Identifier: MIT
// The editor on the platform's console, until the user ends it.
#pragma once

#include "platform/file_io.h"
#include "shell/savegame_dir.h"

namespace sgedit {

// Takes over the console, runs the editor on the saved games of games, read
// and written through io, and gives the console back. Returns the program's exit
// status; a reason it could not run has been printed to standard error.
int RunEditor(FileIo& io, const SaveGamePlace& games);

}  // namespace sgedit
