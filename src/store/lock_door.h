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

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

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

// The lock file of one saved game, kept open by its owner from one commit
// to the next: the next commit then takes the lock with one call instead of
// a walk down the state directory. Lock files are never removed, so the one
// kept is the one every sgedit opens by its name.
struct KeptLockFile {
  platform::OwnPath path;
  platform::File file;
};

// The saved game's lock, held until this is destroyed or Release()d.
class HeldLock {
 public:
  // The lock file is closed as the lock ends.
  HeldLock(FileIo& io, platform::File file, const std::optional<platform::FileStatus>& status)
      : io_(&io), owned_(std::move(file)), status_(status) {}
  // The kept lock file is only unlocked, and stays open.
  HeldLock(FileIo& io, KeptLockFile& kept, const std::optional<platform::FileStatus>& status)
      : io_(&io), kept_(&kept), status_(status) {}
  HeldLock(HeldLock&& other) noexcept
      : io_(other.io_),
        owned_(std::move(other.owned_)),
        kept_(std::exchange(other.kept_, nullptr)),
        status_(other.status_),
        count_(other.count_) {}
  HeldLock& operator=(HeldLock&& other) noexcept {
    if (this != &other) {
      Release();
      io_ = other.io_;
      owned_ = std::move(other.owned_);
      kept_ = std::exchange(other.kept_, nullptr);
      status_ = other.status_;
      count_ = other.count_;
    }
    return *this;
  }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  ~HeldLock() { Release(); }

  // What the path named when the lock was taken, and still named after it:
  // nothing when no file was there.
  const std::optional<platform::FileStatus>& Status() const { return status_; }

  // The count of commits that write to the saved game (CountedCommits);
  // nothing when it cannot be read. Read once: nobody else writes it while
  // the lock is held.
  std::optional<uint64_t> CommitCount();
  // Counts one more commit, before its first write; CommitCount then gives
  // the new count.
  platform::Failure CountCommit();

  void Release() {
    if (kept_ != nullptr) io_->Unlock(std::exchange(kept_, nullptr)->file);
    if (owned_.IsOpen()) io_->Close(owned_);
  }

 private:
  const platform::File& File() const { return kept_ != nullptr ? kept_->file : owned_; }

  FileIo* io_;
  platform::File owned_;
  KeptLockFile* kept_ = nullptr;
  std::optional<platform::FileStatus> status_;
  std::optional<uint64_t> count_;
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
// for as long. Given kept, the lock file is taken from it when it is the
// one wanted, and left in it (open) when the door opens.
DoorResult EnterByPath(FileIo& io, const StateDirectory& state, const std::string& path,
                       KeptLockFile* kept = nullptr);

// Locks the saved game with this identity, whatever path names it now: for
// the journals of a file that may be gone.
DoorResult EnterByIdentity(FileIo& io, const StateDirectory& state,
                           const platform::FileStatus& identity);

// Each commit that writes to the saved game counts itself in the lock file,
// under the lock and before its first write (the first 8 bytes; a file with
// none has counted none, and its first count is a random number, so that a
// lock file made again never gives a count an open knew). An open that read
// the count before it took the file's digest then knows whether another
// sgedit's commit came since, where the file's times may not tell. This is
// the count as it is now, read under the lock, which is waited for as the
// door waits (so that no commit is half written while it is read), but
// never made; nothing when it cannot be read.
std::optional<uint64_t> CountedCommits(FileIo& io, const StateDirectory& state,
                                       const platform::FileStatus& identity);

// Whether another sgedit holds the lock of the saved game with this identity
// now: without waiting, creating nothing (--check).
bool LockHeldByAnother(FileIo& io, const StateDirectory& state,
                       const platform::FileStatus& identity);

}  // namespace sgedit
