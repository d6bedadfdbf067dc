// SPDX-License-Identifier: MIT
// One writer at a time: a commit, the repair of a commit cut short and a
// restore each hold the saved game's lock, a file of the state directory
// named after the saved game's identity, so that every path to the file
// finds the same one. It is advisory: every sgedit honours it, and nothing
// else is kept from the saved game (a mandatory lock on the saved game
// itself would make the game's own save fail on Windows). The system drops
// it when its holder ends, however it ends.
#pragma once

#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "store/state_store.h"

namespace sgedit {

enum class LockResult {
  kTaken,
  kBusy,    // another sgedit held it all the while
  kFailed,  // the lock file could not be opened or locked
};

class SaveGameLock {
 public:
  // Takes the lock of the saved game with this status, waiting up to
  // state.LockWait() while another sgedit holds it. The lock directory must
  // exist (PrepareOwnDirectory). failure holds the system's reason.
  LockResult Take(FileIo& io, const StateStore& state, const platform::FileStatus& status,
                  std::string& failure);

  // Whether another sgedit holds it now: without waiting, creating nothing.
  static bool HeldByAnother(FileIo& io, const StateStore& state,
                            const platform::FileStatus& status);

 private:
  platform::File file_;
};

// The name of a state file of the saved game with this status: its device
// and file number in hexadecimal, then suffix.
std::string StateFileName(const platform::FileStatus& status, const char* suffix);

}  // namespace sgedit
