// SPDX-License-Identifier: MIT
// The editor as it ships, on a disk that takes a quarter of a second for each
// block the structure scan reads: the scan of a 2 GiB saved game lasts over a
// minute however fast the machine, so a test can quit in the middle of it and
// tell an editor that ends at once from one that goes on to the end. The
// file can be sparse: nothing needs to be written to make the scan long.
#include <chrono>
#include <thread>

#include "platform/file_io.h"
#include "run_editor.h"
#include "savegame/block_window.h"

namespace {

constexpr auto kBlockStall = std::chrono::milliseconds(250);

class SlowScanReads : public sgedit::FileIo {
 public:
  // The scans map each block of the saved game (nothing else is mapped)...
  sgedit::platform::Failure MapForReading(const sgedit::platform::File& file, int64_t file_length,
                                          int64_t offset, size_t size,
                                          sgedit::platform::MappedBytes& mapped) override {
    std::this_thread::sleep_for(kBlockStall);
    return FileIo::MapForReading(file, file_length, offset, size, mapped);
  }
  // ... or read it where the system does not map; the editor's other reads
  // are smaller than a block.
  sgedit::platform::IoResult ReadAt(const sgedit::platform::File& file, void* buffer, size_t size,
                                    int64_t offset) override {
    if (static_cast<int64_t>(size) >= sgedit::kBlockSize) std::this_thread::sleep_for(kBlockStall);
    return FileIo::ReadAt(file, buffer, size, offset);
  }
};

}  // namespace

int main() {
  SlowScanReads io;
  return sgedit::RunEditor(io, sgedit::SaveGamePlace(io.CurrentDirectory()));
}
