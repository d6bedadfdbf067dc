// SPDX-License-Identifier: MIT
// What the tests of the write path work on: GAME1.SAV in a directory of its
// own, a state directory of its own whose lock is waited for only briefly,
// and a FailingIo the test may arm, which save_ reads through; record_ is
// what the write path keeps of save_'s open.
#pragma once

#include <chrono>
#include <string>

#include "savegame/save_file.h"
#include "store/state_directory.h"
#include "store/write_record.h"
#include "testing/failing_disk.h"
#include "testing/test_support.h"

namespace sgedit::testing {

class StoreFixture {
 protected:
  TempDir dir_;
  TempDir state_dir_;
  StateDirectory state_{state_dir_.path(), std::chrono::milliseconds(50)};
  std::string path_ = dir_.Path("GAME1.SAV");
  FailingIo io_;
  SaveGame save_{io_};
  WriteRecord record_;
};

}  // namespace sgedit::testing
