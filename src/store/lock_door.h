// SPDX-License-Identifier: MIT
// The one way into the write path. A commit, the repair of a commit cut
// short, a restore and the settling of a journal file each hold the saved
// game's lock, a file of the state directory named after the saved game's
// identity (StateDirectory::LockPath), so that every path to the file finds
// the same one; nothing else takes it. It is advisory: every sgedit honours
// it, and nothing else is kept from the saved game (a mandatory lock on the
// saved game itself would make the game's own save fail on Windows). The
// system drops it when its holder ends, however it ends.
#pragma once

#include <optional>
#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "store/state_directory.h"

namespace sgedit {

// Why the door stayed shut. Each front end words these in one place.
struct Refusal {
  enum class Kind {
    kNoStateDir,  // the environment names no state directory
    kUnsafeDir,   // a directory of the state directory is not the user's alone
    kBusy,        // another sgedit held the lock all the while
    kFailed,      // the lock file could not be made, opened or locked
  };
  Kind kind;
  std::string reason;     // the system's reason; what makes the directory unsafe
  std::string directory;  // the directory that could not be used
};

// A part of the state directory that cannot be used, as a refusal.
Refusal RefusalOf(const DirectoryProblem& problem);

// The saved game's lock, held until this is destroyed or Release()d.
class HeldLock {
 public:
  HeldLock(FileIo& io, platform::File file, const std::optional<platform::FileStatus>& status)
      : io_(&io), file_(std::move(file)), status_(status) {}
  HeldLock(HeldLock&&) noexcept = default;
  HeldLock& operator=(HeldLock&&) noexcept = default;
  ~HeldLock() { Release(); }

  // What the path named when the lock was taken, and still named after it:
  // nothing when no file was there.
  const std::optional<platform::FileStatus>& Status() const { return status_; }

  void Release() {
    if (file_.IsOpen()) io_->Close(file_);
  }

 private:
  FileIo* io_;
  platform::File file_;
  std::optional<platform::FileStatus> status_;
};

struct DoorResult {
  std::optional<HeldLock> lock;  // set when the door opened
  std::optional<Refusal> refusal;
};

// Locks whatever file path names now (by its identity), or, when there is
// none, the name in its directory. Once locked, the path must still name that
// very file, unchanged, or still none: a file replaced or changed meanwhile
// (by another sgedit's restore, the game's save) is looked up and locked
// again, as long as state.LockWait() allows. Another sgedit's lock is waited
// for as long.
DoorResult EnterByPath(FileIo& io, const StateDirectory& state, const std::string& path);

// Locks the saved game with this identity, whatever path names it now: for
// the journals of a file that may be gone.
DoorResult EnterByIdentity(FileIo& io, const StateDirectory& state,
                           const platform::FileStatus& identity);

// Whether another sgedit holds the lock of the saved game with this identity
// now: without waiting, creating nothing (--check).
bool LockHeldByAnother(FileIo& io, const StateDirectory& state,
                       const platform::FileStatus& identity);

}  // namespace sgedit
