// SPDX-License-Identifier: MIT
// What the tests of each editor work on: a saved game in a directory of its
// own, open in an EditSession with a state directory of its own and the name
// tables built, and the scripted console the editor runs on.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "editors/edit_session.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"
#include "vocabulary/name_tables.h"

namespace sgedit::testing {

class EditorFixture {
 protected:
  explicit EditorFixture(std::string file_name = "GAME") : path_(dir_.Path(file_name)) {
    BuildNameTables(names_);
  }

  // Writes the image as the saved game (closing the one open before), opens
  // it and keeps its bytes as original_.
  void Open(const SaveGameImage& image) {
    save_.CloseSaveGame();
    image.WriteTo(path_);
    original_ = ReadFileBytes(path_);
    ASSERT_EQ(save_.OpenSaveGame(path_), std::nullopt);
  }
  // The same, and scanned for its records as the menu hands it over.
  void OpenScanned(const SaveGameImage& image) {
    ASSERT_NO_FATAL_FAILURE(Open(image));
    ASSERT_TRUE(ScanAccepted(save_, records_));
  }

  TempDir dir_;
  std::string path_;
  std::string original_;
  ScratchState state_;
  NameTables names_;
  EditSession session_{names_, state_.store};
  SaveGame& save_ = session_.Game();
  LocatedRecords& records_ = session_.Records();
  ScriptedConsole t_;
};

}  // namespace sgedit::testing
