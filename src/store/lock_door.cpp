// SPDX-License-Identifier: MIT

#include "store/lock_door.h"

#include <array>
#include <chrono>
#include <random>
#include <thread>

#include "store/path_names.h"

namespace sgedit {
namespace {

constexpr std::chrono::milliseconds kLockPoll{10};
using Clock = std::chrono::steady_clock;

Refusal FailedLock(std::string reason, const StateDirectory& state) {
  return {Refusal::Kind::kFailed, std::move(reason), state.LockDir().Full()};
}

std::optional<Refusal> PrepareLockDir(FileIo& io, const StateDirectory& state) {
  if (!state.Dir()) return Refusal{Refusal::Kind::kNoStateDir, "", ""};
  auto problem = state.Prepare(io, state.LockDir());
  if (!problem) return std::nullopt;
  return RefusalOf(*problem);
}

// Opens the lock file at path, making it (and the lock directory) when it
// is missing.
std::optional<Refusal> OpenLockFile(FileIo& io, const StateDirectory& state,
                                    const platform::OwnPath& path, platform::File& file) {
  if (auto refused = PrepareLockDir(io, state)) return refused;
  // Lock files are never removed: removing one could let two sgedits lock
  // two different files of the same name.
  if (io.OpenOwnFile(path, platform::Access::kReadWrite, file)) {
    if (auto not_made = io.CreateOwnFile(path, file)) {
      // Neither there nor made: perhaps another sgedit made it meanwhile.
      // When it is not there either, the reason is the one it could not be
      // made for (a directory the user may not write, say).
      if (auto opened = io.OpenOwnFile(path, platform::Access::kReadWrite, file)) {
        return FailedLock(io.StatusOfOwn(path) ? *opened : *not_made, state);
      }
    }
  }
  return std::nullopt;
}

// Locks the open lock file, waiting for another holder until the deadline.
std::optional<Refusal> WaitForLock(FileIo& io, const StateDirectory& state,
                                   const platform::File& file, Clock::time_point deadline) {
  for (;;) {
    bool locked = false;
    if (auto refused = io.TryLock(file, locked)) return FailedLock(*refused, state);
    if (locked) return std::nullopt;
    if (Clock::now() >= deadline) return Refusal{Refusal::Kind::kBusy, "", ""};
    std::this_thread::sleep_for(kLockPoll);
  }
}

// Opens and locks the lock file at path; the file is closed when it
// cannot be locked.
std::optional<Refusal> Lock(FileIo& io, const StateDirectory& state, const platform::OwnPath& path,
                            Clock::time_point deadline, platform::File& file) {
  if (auto refused = OpenLockFile(io, state, path, file)) return refused;
  auto refused = WaitForLock(io, state, file, deadline);
  if (refused) io.Close(file);
  return refused;
}

// Whether the kept lock file is the one at path, the very file its name
// gives now: a user may have removed the state directory meanwhile, or put
// it aside, and then every other sgedit locks another file of that name.
bool KeptIs(FileIo& io, const KeptLockFile* kept, const platform::OwnPath& path) {
  if (kept == nullptr || !kept->file.IsOpen() || kept->path != path) return false;
  const auto status = io.StatusOf(kept->file);
  const auto named = io.StatusOfPath(path.Full());
  return status && named && named->SameFile(*status);
}

constexpr size_t kCommitCountSize = 8;

std::optional<uint64_t> CountIn(FileIo& io, const platform::File& file) {
  std::array<uint8_t, kCommitCountSize> bytes{};
  if (io.ReadFully(file, bytes.data(), bytes.size(), 0)) return std::nullopt;
  uint64_t count = 0;
  for (size_t i = 0; i < kCommitCountSize; ++i) count |= uint64_t{bytes[i]} << (8 * i);
  return count;
}

bool SameFileOrNone(const std::optional<platform::FileStatus>& a,
                    const std::optional<platform::FileStatus>& b) {
  return a.has_value() == b.has_value() && (!a || a->SameFile(*b));
}

}  // namespace

Refusal RefusalOf(const DirectoryProblem& problem) {
  return {problem.unsafe ? Refusal::Kind::kUnsafeDir : Refusal::Kind::kFailed, problem.what,
          problem.dir};
}

std::optional<uint64_t> HeldLock::CommitCount() {
  if (!count_) count_ = CountIn(*io_, File());
  return count_;
}

// Unflushed: a power cut ends every open that could have read it.
platform::Failure HeldLock::CountCommit() {
  const auto count = CommitCount();
  count_.reset();
  if (!count) return "The count of changes in the lock file could not be read";
  uint64_t next = *count + 1;
  if (*count == 0) {
    std::random_device random;
    next = (uint64_t{random()} << 32 | random()) | 1;
  }
  std::array<uint8_t, kCommitCountSize> bytes{};
  for (size_t i = 0; i < kCommitCountSize; ++i) bytes[i] = static_cast<uint8_t>(next >> (8 * i));
  if (auto failure = io_->WriteFully(File(), bytes.data(), bytes.size(), 0)) return failure;
  count_ = next;
  return std::nullopt;
}

DoorResult EnterByPath(FileIo& io, const StateDirectory& state, const std::string& path,
                       KeptLockFile* kept) {
  if (!state.Dir()) return {std::nullopt, Refusal{Refusal::Kind::kNoStateDir, "", ""}};
  const auto deadline = Clock::now() + state.LockWait();
  // The file put in the locked one's place is always tried once, however
  // long the replacing took; only a path replaced again and again runs out
  // of the wait.
  bool replaced = false;
  for (;;) {
    const auto before = io.StatusOfPath(path);
    platform::OwnPath lock_path;
    if (before) {
      lock_path = state.LockPath(*before);
    } else {
      const auto directory = io.StatusOfPath(DirectoryOf(path));
      if (!directory) return {std::nullopt, FailedLock("Its directory is not there", state)};
      lock_path = state.AbsentLockPath(*directory, FileNameOf(path));
    }
    const bool from_kept = KeptIs(io, kept, lock_path);
    // A kept file that is not the one wanted goes first: on Windows a file
    // removed while open keeps its name, and no other, until it is closed.
    if (kept != nullptr && !from_kept && kept->file.IsOpen()) io.Close(kept->file);
    platform::File file;
    if (auto refused = from_kept ? WaitForLock(io, state, kept->file, deadline)
                                 : Lock(io, state, lock_path, deadline, file)) {
      return {std::nullopt, refused};
    }
    // The lock is that of the file the path named before it was taken; one
    // put in its place meanwhile has a lock of its own.
    const auto after = io.StatusOfPath(path);
    if (SameFileOrNone(before, after)) {
      if (kept == nullptr) return {HeldLock(io, std::move(file), after), std::nullopt};
      if (!from_kept) *kept = {lock_path, std::move(file)};
      return {HeldLock(io, *kept, after), std::nullopt};
    }
    if (from_kept) {
      io.Unlock(kept->file);
    } else {
      io.Close(file);
    }
    if (replaced && Clock::now() >= deadline) {
      return {std::nullopt, Refusal{Refusal::Kind::kBusy, "", ""}};
    }
    replaced = true;
  }
}

DoorResult EnterByIdentity(FileIo& io, const StateDirectory& state,
                           const platform::FileStatus& identity) {
  platform::File file;
  if (auto refused =
          Lock(io, state, state.LockPath(identity), Clock::now() + state.LockWait(), file)) {
    return {std::nullopt, refused};
  }
  return {HeldLock(io, std::move(file), identity), std::nullopt};
}

std::optional<uint64_t> CountedCommits(FileIo& io, const StateDirectory& state,
                                       const platform::FileStatus& identity) {
  if (!state.Dir()) return std::nullopt;
  const platform::OwnPath path = state.LockPath(identity);
  platform::File file;
  if (io.OpenOwnFile(path, platform::Access::kReadOnly, file)) {
    // No commit made the lock file yet.
    if (!io.StatusOfOwn(path)) return 0;
    return std::nullopt;
  }
  std::optional<uint64_t> count;
  if (!WaitForLock(io, state, file, Clock::now() + state.LockWait())) count = CountIn(io, file);
  io.Close(file);
  return count;
}

bool LockHeldByAnother(FileIo& io, const StateDirectory& state,
                       const platform::FileStatus& identity) {
  platform::File file;
  if (io.OpenOwnFile(state.LockPath(identity), platform::Access::kReadOnly, file)) return false;
  bool locked = false;
  const bool held = !io.TryLock(file, locked) && !locked;
  io.Close(file);
  return held;
}

}  // namespace sgedit
