// The backup of a whole saved game, taken before the first change to it in a
// run: backups/NAME.YYYYMMDD-HHMMSS in the state directory, the newest
// kKeptBackups copies of each file name kept.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "savegame/save_file.h"

namespace sgedit {

inline constexpr size_t kKeptBackups = 20;

// Copies the file to backup_dir, which is created when it is missing, and
// removes the oldest copies of that name beyond kKeptBackups. stamp is the
// time of the copy as YYYYMMDD-HHMMSS.
platform::Failure BackUpSaveGame(SaveGame& save_game, const std::string& backup_dir,
                                 const std::string& stamp);

// The local time now as YYYYMMDD-HHMMSS.
std::string BackupStamp();

}  // namespace sgedit
