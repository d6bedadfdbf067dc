// SPDX-License-Identifier: MIT
// The editor as it ships, on a disk that stalls for seconds after the first
// write that changes a saved game: a test can kill the program in the middle
// of that commit and see the next run repair the file.
#include <chrono>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_io.h"
#include "run_editor.h"

namespace {

class SlowSaveGameWrites : public sgedit::FileIo {
 public:
  sgedit::platform::Failure OpenExisting(const std::string& path, sgedit::platform::Access access,
                                         sgedit::platform::File& file) override {
    auto failure = FileIo::OpenExisting(path, access, file);
    if (!failure) saved_game_[file.Handle()] = path.find("/SAVEGAME/") != std::string::npos;
    return failure;
  }
  sgedit::platform::Failure CreateNew(const std::string& path,
                                      sgedit::platform::File& file) override {
    auto failure = FileIo::CreateNew(path, file);
    if (!failure) saved_game_[file.Handle()] = false;
    return failure;
  }
  sgedit::platform::Failure CreateOwnFile(const sgedit::platform::OwnPath& path,
                                          sgedit::platform::File& file) override {
    auto failure = FileIo::CreateOwnFile(path, file);
    if (!failure) saved_game_[file.Handle()] = false;
    return failure;
  }
  sgedit::platform::Failure OpenOwnFile(const sgedit::platform::OwnPath& path,
                                        sgedit::platform::Access access,
                                        sgedit::platform::File& file) override {
    auto failure = FileIo::OpenOwnFile(path, access, file);
    if (!failure) saved_game_[file.Handle()] = false;
    return failure;
  }
  sgedit::platform::IoResult WriteAt(const sgedit::platform::File& file, const void* buffer,
                                     size_t size, int64_t offset) override {
    if (!saved_game_[file.Handle()] || stalled_) return FileIo::WriteAt(file, buffer, size, offset);
    // A commit writes the bytes around its changes as they were: only a
    // write that changes the file stalls.
    std::vector<uint8_t> before(size);
    ReadFully(file, before.data(), size, offset);
    const sgedit::platform::IoResult written = FileIo::WriteAt(file, buffer, size, offset);
    if (std::memcmp(before.data(), buffer, written.done) != 0) {
      stalled_ = true;
      std::this_thread::sleep_for(std::chrono::seconds(5));
    }
    return written;
  }

 private:
  std::map<intptr_t, bool> saved_game_;
  bool stalled_ = false;
};

}  // namespace

int main() {
  SlowSaveGameWrites io;
  return sgedit::RunEditor(io, sgedit::SaveGamePlace(io.CurrentDirectory()));
}
