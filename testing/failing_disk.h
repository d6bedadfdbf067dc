// SPDX-License-Identifier: MIT
// A FileIo that makes chosen calls fail on real files, to hold every commit
// to its promise on a failing disk. Each call is counted by the file or
// directory it goes to (the saved game, the journal, a lock, a backup) and by
// its kind; a fault names the n-th such call, and maybe every one after it.
// A test may also act right after a chosen call, as another program would.
#pragma once

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"

namespace sgedit::testing {

class FailingIo : public FileIo {
 public:
  enum class Target { kSaveGame, kJournal, kLock, kBackup };
  enum class Call {
    kCreate,
    kRead,
    kMap,
    kWrite,
    kFlush,
    kRemove,
    kLock,
    kClose,
    kRename,
    kMakeDirectory,
    kFlushDirectory
  };
  struct Fault {
    Target target;
    Call call;
    int nth = 1;  // counted from 1
    bool from_then_on = false;
    int error = ENOSPC;
    // When set, the fault counts only the calls made once a call of this
    // kind was made to the same target: a write after the first flush.
    std::optional<Call> once_after = std::nullopt;
  };

  std::vector<Fault> faults;
  // Called after every call that did not fail, with its count.
  std::function<void(Target, Call, int)> after;
  // Every write to the saved game moves at most half of its bytes (at least
  // one), so that a failure can fall in the middle of a commit's writes.
  bool short_writes = false;
  // Every status gives times that never change, as on a file system whose
  // stamps are too coarse to show a save: only the bytes can tell then.
  bool frozen_times = false;
  // Added to every device number, as a file system mounted again on another
  // device (a disk image, a USB stick plugged in again) gives.
  uint64_t device_offset = 0;

  // Forgets the faults and what was counted, as a new one would.
  void Reset() {
    std::lock_guard lock(mutex_);
    faults.clear();
    after = nullptr;
    short_writes = false;
    frozen_times = false;
    device_offset = 0;
    counts_.clear();
    armed_at_.clear();
    targets_.clear();
  }

  int Count(Target target, Call call) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find({target, call});
    return it == counts_.end() ? 0 : it->second;
  }

  platform::Failure OpenExisting(const std::string& path, platform::Access access,
                                 platform::File& file) override {
    auto failure = FileIo::OpenExisting(path, access, file);
    if (!failure) Know(file, path);
    return failure;
  }
  platform::Failure OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                platform::File& file) override {
    auto failure = FileIo::OpenOwnFile(path, access, file);
    if (!failure) Know(file, path.Full());
    return failure;
  }
  platform::Failure CreateNew(const std::string& path, platform::File& file) override {
    if (auto failure = Fails(TargetOf(path), Call::kCreate)) return failure;
    auto failure = FileIo::CreateNew(path, file);
    if (!failure) Know(file, path);
    return failure;
  }
  platform::Failure CreateOwnFile(const platform::OwnPath& path, platform::File& file) override {
    if (auto failure = Fails(TargetOf(path.Full()), Call::kCreate)) return failure;
    auto failure = FileIo::CreateOwnFile(path, file);
    if (!failure) Know(file, path.Full());
    return failure;
  }
  void Close(platform::File& file) override {
    const Target target = TargetOf(file);
    FileIo::Close(file);
    Fails(target, Call::kClose);  // counted; a close cannot fail
    Done(target, Call::kClose, platform::Failure());
  }
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override {
    const Target target = TargetOf(file);
    if (auto failure = Fails(target, Call::kRead)) return {0, failure};
    return Done(target, Call::kRead, FileIo::ReadAt(file, buffer, size, offset));
  }
  // A mapping that fails makes the scans and the digest read that block
  // instead.
  platform::Failure MapForReading(const platform::File& file, int64_t file_length, int64_t offset,
                                  size_t size, platform::MappedBytes& mapped) override {
    const Target target = TargetOf(file);
    if (auto failure = Fails(target, Call::kMap)) return failure;
    return Done(target, Call::kMap, FileIo::MapForReading(file, file_length, offset, size, mapped));
  }
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override {
    const Target target = TargetOf(file);
    if (auto failure = Fails(target, Call::kWrite)) return {0, failure};
    if (short_writes && target == Target::kSaveGame && size > 1) size /= 2;
    return Done(target, Call::kWrite, FileIo::WriteAt(file, buffer, size, offset));
  }
  platform::Failure Flush(const platform::File& file) override {
    const Target target = TargetOf(file);
    if (auto failure = Fails(target, Call::kFlush)) return failure;
    return Done(target, Call::kFlush, FileIo::Flush(file));
  }
  std::optional<platform::FileStatus> StatusOf(const platform::File& file) override {
    return AsSeen(FileIo::StatusOf(file));
  }
  std::optional<platform::FileStatus> StatusOfPath(const std::string& path) override {
    return AsSeen(FileIo::StatusOfPath(path));
  }
  std::optional<platform::FileStatus> StatusOfOwn(const platform::OwnPath& path) override {
    return AsSeen(FileIo::StatusOfOwn(path));
  }
  platform::Failure TryLock(const platform::File& file, bool& locked) override {
    const Target target = TargetOf(file);
    if (auto failure = Fails(target, Call::kLock)) return failure;
    return Done(target, Call::kLock, FileIo::TryLock(file, locked));
  }
  platform::Failure RemoveFile(const std::string& path) override {
    return Counted(TargetOf(path), Call::kRemove, [&] { return FileIo::RemoveFile(path); });
  }
  platform::Failure RemoveOwnFile(const platform::OwnPath& path) override {
    return Counted(TargetOf(path.Full()), Call::kRemove,
                   [&] { return FileIo::RemoveOwnFile(path); });
  }
  platform::Failure RenameFile(const std::string& from, const std::string& to) override {
    return Counted(TargetOf(to), Call::kRename, [&] { return FileIo::RenameFile(from, to); });
  }
  platform::Failure RenameOwnFile(const platform::OwnPath& from,
                                  const platform::OwnPath& to) override {
    return Counted(TargetOf(to.Full()), Call::kRename,
                   [&] { return FileIo::RenameOwnFile(from, to); });
  }
  platform::Failure MakeOwnDirectory(const platform::OwnPath& dir, bool& created) override {
    return Counted(TargetOf(dir.Full()), Call::kMakeDirectory,
                   [&] { return FileIo::MakeOwnDirectory(dir, created); });
  }
  platform::Failure FlushDirectory(const std::string& dir) override {
    return Counted(TargetOf(dir), Call::kFlushDirectory,
                   [&] { return FileIo::FlushDirectory(dir); });
  }
  platform::Failure FlushOwnDirectory(const platform::OwnPath& dir) override {
    return Counted(TargetOf(dir.Full()), Call::kFlushDirectory,
                   [&] { return FileIo::FlushOwnDirectory(dir); });
  }

 private:
  // A path within, or naming, one of the state directory's parts.
  static Target TargetOf(const std::string& path) {
    for (const auto& [name, target] :
         {std::pair{"journal", Target::kJournal}, std::pair{"locks", Target::kLock},
          std::pair{"backups", Target::kBackup}}) {
      const std::string part = platform::kPathSeparator + std::string(name);
      if (path.find(part + platform::kPathSeparator) != std::string::npos || path.ends_with(part)) {
        return target;
      }
    }
    return Target::kSaveGame;
  }
  std::optional<platform::FileStatus> AsSeen(std::optional<platform::FileStatus> status) const {
    if (!status) return status;
    if (frozen_times) status->modified_ns = status->changed_ns = 0;
    status->device += device_offset;
    return status;
  }
  void Know(const platform::File& file, const std::string& path) {
    std::lock_guard lock(mutex_);
    targets_[file.Handle()] = TargetOf(path);
  }
  // The scans read the saved game from two threads while a third may open.
  Target TargetOf(const platform::File& file) const {
    std::lock_guard lock(mutex_);
    const auto it = targets_.find(file.Handle());
    return it == targets_.end() ? Target::kSaveGame : it->second;
  }
  // Calls the test's hook after a call that did not fail, outside the lock:
  // the hook may well make calls of its own.
  template <typename Result>
  Result Done(Target target, Call call, Result result) {
    if (!after) return result;
    const bool failed = [&] {
      if constexpr (std::is_same_v<Result, platform::IoResult>) {
        return result.failure.has_value();
      } else {
        return result.has_value();
      }
    }();
    if (!failed) after(target, call, Count(target, call));
    return result;
  }

  // A call that fails when a fault names it, and is made otherwise.
  template <typename Make>
  platform::Failure Counted(Target target, Call call, Make make) {
    if (auto failure = Fails(target, call)) return failure;
    return Done(target, call, make());
  }

  platform::Failure Fails(Target target, Call call) {
    // The scan reads the saved game from two threads at once.
    std::lock_guard lock(mutex_);
    const int n = ++counts_[{target, call}];
    for (Fault& fault : faults) {
      if (fault.target != target || fault.call != call) continue;
      int nth = n;
      if (fault.once_after) {
        const auto armed = armed_at_.find(&fault);
        if (counts_[{target, *fault.once_after}] == 0) continue;
        nth = n - (armed == armed_at_.end() ? (armed_at_[&fault] = n - 1) : armed->second);
      }
      if (nth == fault.nth || (fault.from_then_on && nth > fault.nth)) {
        return std::string(std::strerror(fault.error));
      }
    }
    return std::nullopt;
  }

  mutable std::mutex mutex_;
  std::map<std::pair<Target, Call>, int> counts_;
  // For a fault counted from a later call on: the count before its first.
  std::map<const Fault*, int> armed_at_;
  // Handles are reused once closed, but every file is opened through here.
  std::map<intptr_t, Target> targets_;
};

}  // namespace sgedit::testing
