// SPDX-License-Identifier: MIT

#include "store/save_game_lock.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace sgedit {
namespace {

constexpr std::chrono::milliseconds kLockPoll{10};

std::string LockPath(const StateStore& state, const platform::FileStatus& status) {
  return state.LockDir() + platform::kPathSeparator + StateFileName(status, ".lock");
}

}  // namespace

std::string StateFileName(const platform::FileStatus& status, const char* suffix) {
  std::array<char, 48> name{};
  std::snprintf(name.data(), name.size(), "%llx-%llx",
                static_cast<unsigned long long>(status.device),
                static_cast<unsigned long long>(status.file_id));
  return name.data() + std::string(suffix);
}

LockResult SaveGameLock::Take(FileIo& io, const StateStore& state,
                              const platform::FileStatus& status, std::string& failure) {
  const std::string path = LockPath(state, status);
  // Lock files are never removed: removing one could let two sgedits lock
  // two different files of the same name.
  if (io.OpenOwnFile(path, platform::Access::kReadWrite, file_) && io.CreateNew(path, file_)) {
    // Neither there nor made: perhaps another sgedit made it meanwhile.
    if (auto opened = io.OpenOwnFile(path, platform::Access::kReadWrite, file_)) {
      failure = *opened;
      return LockResult::kFailed;
    }
  }
  const auto deadline = std::chrono::steady_clock::now() + state.LockWait();
  for (;;) {
    bool locked = false;
    if (auto refused = io.TryLock(file_, locked)) {
      failure = *refused;
      file_.Close();
      return LockResult::kFailed;
    }
    if (locked) return LockResult::kTaken;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kLockPoll);
  }
  file_.Close();
  return LockResult::kBusy;
}

bool SaveGameLock::HeldByAnother(FileIo& io, const StateStore& state,
                                 const platform::FileStatus& status) {
  platform::File file;
  if (io.OpenOwnFile(LockPath(state, status), platform::Access::kReadOnly, file)) return false;
  bool locked = false;
  return !io.TryLock(file, locked) && !locked;
}

}  // namespace sgedit
