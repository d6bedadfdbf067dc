// A FileIo that makes chosen calls fail on real files, to hold every commit
// to its promise on a failing disk. Each call is counted by the file it goes
// to (the saved game, the journal, a backup) and by its kind; a fault names
// the n-th such call, and maybe every one after it.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "savegame/file_io.h"

namespace sgedit::testing {

class FailingIo : public FileIo {
 public:
  enum class Target { kSaveGame, kJournal, kBackup };
  enum class Call { kRead, kMap, kWrite, kFlush, kRemove };
  struct Fault {
    Target target;
    Call call;
    int nth = 1;  // counted from 1
    bool from_then_on = false;
    int error = ENOSPC;
  };

  std::vector<Fault> faults;
  // Every write to the saved game moves at most half of its bytes (at least
  // one), so that a failure can fall in the middle of a commit's writes.
  bool short_writes = false;

  // Forgets the faults and what was counted, as a new one would.
  void Reset() {
    std::lock_guard lock(mutex_);
    faults.clear();
    short_writes = false;
    counts_.clear();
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
    if (!failure) targets_[file.Handle()] = TargetOf(path);
    return failure;
  }
  platform::Failure CreateNew(const std::string& path, platform::File& file) override {
    auto failure = FileIo::CreateNew(path, file);
    if (!failure) targets_[file.Handle()] = TargetOf(path);
    return failure;
  }
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override {
    if (auto failure = Fails(TargetOf(file), Call::kRead)) return {0, failure};
    return FileIo::ReadAt(file, buffer, size, offset);
  }
  // A mapping that fails makes the scans read that block instead.
  platform::Failure MapForReading(const platform::File& file, int64_t file_length, int64_t offset,
                                  size_t size, platform::MappedBytes& mapped) override {
    if (auto failure = Fails(TargetOf(file), Call::kMap)) return failure;
    return FileIo::MapForReading(file, file_length, offset, size, mapped);
  }
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override {
    const Target target = TargetOf(file);
    if (auto failure = Fails(target, Call::kWrite)) return {0, failure};
    if (short_writes && target == Target::kSaveGame && size > 1) size /= 2;
    return FileIo::WriteAt(file, buffer, size, offset);
  }
  platform::Failure Flush(const platform::File& file) override {
    if (auto failure = Fails(TargetOf(file), Call::kFlush)) return failure;
    return FileIo::Flush(file);
  }
  platform::Failure RemoveFile(const std::string& path) override {
    if (auto failure = Fails(TargetOf(path), Call::kRemove)) return failure;
    return FileIo::RemoveFile(path);
  }

 private:
  static Target TargetOf(const std::string& path) {
    if (path.find(InStateDir("journal")) != std::string::npos) return Target::kJournal;
    if (path.find(InStateDir("backups")) != std::string::npos) return Target::kBackup;
    return Target::kSaveGame;
  }
  static std::string InStateDir(const char* name) {
    return platform::kPathSeparator + std::string(name) + platform::kPathSeparator;
  }
  Target TargetOf(const platform::File& file) const {
    const auto it = targets_.find(file.Handle());
    return it == targets_.end() ? Target::kSaveGame : it->second;
  }
  platform::Failure Fails(Target target, Call call) {
    // The scan reads the saved game from two threads at once.
    std::lock_guard lock(mutex_);
    const int n = ++counts_[{target, call}];
    for (const Fault& fault : faults) {
      if (fault.target == target && fault.call == call &&
          (n == fault.nth || (fault.from_then_on && n > fault.nth))) {
        return std::string(std::strerror(fault.error));
      }
    }
    return std::nullopt;
  }

  mutable std::mutex mutex_;
  std::map<std::pair<Target, Call>, int> counts_;
  // Handles are reused once closed, but every file is opened through here.
  std::map<intptr_t, Target> targets_;
};

}  // namespace sgedit::testing
