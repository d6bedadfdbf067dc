// SPDX-License-Identifier: MIT
// `sgedit --backups FILE` and `sgedit --restore FILE [BACKUP]`: the saved
// game's backups, newest first, and putting one back.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "platform/file_io.h"
#include "store/state_directory.h"

namespace sgedit {

// Lists the backups of the saved game at path to out, newest first, with
// the time each was taken, its size and whether it holds the same bytes as
// the file now. Gives the exit status: 0, or 1 when the state directory
// cannot be looked in.
int ListBackupsCommand(FileIo& io, const StateDirectory& state, const std::string& path,
                       std::ostream& out, std::ostream& err);

// Puts a backup back (the newest when backup is empty) and says what it did
// on out, or why not on err. Gives the exit status: 0 when it was put back.
int RestoreCommand(FileIo& io, const StateDirectory& state, const std::string& path,
                   const std::string& backup, std::ostream& out, std::ostream& err);

}  // namespace sgedit
