// SPDX-License-Identifier: MIT
// What the tests of the write path work on: GAME1.SAV in a directory of its
// own, a state directory of its own whose lock is waited for only briefly,
// and a FailingIo the test may arm, which save_ reads through; record_ is
// what the write path keeps of save_'s open.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "savegame/save_file.h"
#include "store/state_directory.h"
#include "store/write_record.h"
#include "testing/failing_disk.h"
#include "testing/test_support.h"

namespace sgedit::testing {

class StoreFixture {
 protected:
  // One case of a table from the start: no state directory's files, nothing
  // the record kept (its lock file is let go before the directory goes:
  // Windows removes no directory with a file open in it), and the file
  // holding bytes, opened, with times that never move when asked.
  void StartCase(const std::string& bytes, bool frozen_times) {
    record_ = {};
    std::filesystem::remove_all(state_dir_.path());
    std::filesystem::create_directories(state_dir_.path());
    io_.Reset();
    io_.frozen_times = frozen_times;
    WriteFileBytes(path_, bytes);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }

  TempDir dir_;
  TempDir state_dir_;
  StateDirectory state_{state_dir_.path(), std::chrono::milliseconds(50)};
  std::string path_ = dir_.Path("GAME1.SAV");
  FailingIo io_;
  SaveGame save_{io_};
  WriteRecord record_;
};

}  // namespace sgedit::testing
