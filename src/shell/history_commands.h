// SPDX-License-Identifier: MIT
// `sgedit --history FILE [--json]` and `sgedit --undo FILE`: the changes
// made to a saved game, newest first, and taking back the newest one the
// file still holds.
#pragma once

#include <ostream>
#include <string>

#include "platform/file_io.h"
#include "store/state_directory.h"

namespace sgedit {

// Lists the changes in the saved game's history to out, newest first: when
// each was made, the screen and what it changed, and whether the file holds
// that state now; as one JSON document with json. Gives the exit status: 0,
// or 1 without a state directory.
int HistoryCommand(FileIo& io, const StateDirectory& state, const std::string& path, bool json,
                   std::ostream& out, std::ostream& err);

// Takes back the newest change the file still holds and says what it took
// back on out, or why nothing on err. Gives the exit status: 0 when a change
// was taken back.
int UndoCommand(FileIo& io, const StateDirectory& state, const std::string& path, std::ostream& out,
                std::ostream& err);

}  // namespace sgedit
