// One confirmed change of an editor, written as a whole: the file is checked
// to be the one that was opened, the writes run, and everything is flushed to
// disk before the caller may say it is done.
#pragma once

#include <functional>

#include "console/console.h"
#include "savegame/save_file.h"

namespace sgedit {

// Returns true when every write reached the disk. Otherwise the reason has
// been shown on the message rows and acknowledged, and the caller must not
// show its success message.
bool CommitChanges(Console& console, SaveGame& save_game, const std::function<void()>& writes);

}  // namespace sgedit
