// SPDX-License-Identifier: MIT
// The history of a saved game's changes: the journals of the commits that
// were made, kept once the file they belong to is closed (or found settled
// on the next open), so that --history can list them and --undo take them
// back one at a time. They stay in the journal directory, each open's in a
// file of its own, KEY.SEQ.COUNT.changes: KEY a hash of the saved game's
// path, SEQ one higher than any before it, COUNT the changes it holds. A
// journal file becomes one by a rename, so a change and its history entry
// are one file and cannot part.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "store/journal.h"
#include "store/state_directory.h"

namespace sgedit {

// The history keeps at least the last kHistoryKept changes of each saved
// game, and drops the oldest open's once it holds more than kHistoryBound
// (more only while the newest open alone made more).
inline constexpr size_t kHistoryKept = 200;
inline constexpr size_t kHistoryBound = 1000;

// Puts the journal file at path into the history of the saved game its
// journals were written for, when it holds a whole one; else removes it.
// Every whole journal in it must stand for a change that was made. For a
// caller that holds the saved game's lock.
platform::Failure SettleIntoHistory(FileIo& io, const StateDirectory& state,
                                    const platform::OwnPath& path);

// The changes in the history of the saved game at path, oldest first (an
// undo is one too: its undoes_ns names the change it took back).
std::vector<Journal> ReadHistory(FileIo& io, const StateDirectory& state, const std::string& path);

}  // namespace sgedit
