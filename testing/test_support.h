// SPDX-License-Identifier: MIT
// Shared helpers for the tests: temporary directories, and the one console
// they drive screens with, on a scripted keyboard and recording what it shows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/keyboard.h"
#include "savegame/save_file.h"
#include "savegame/structure_scan.h"
#include "store/state_directory.h"
#include "testing/scripted_keys.h"

namespace sgedit::testing {

// A fresh directory under parent (the system's temporary directory when
// empty), removed with all its contents at the end of the scope.
class TempDir {
 public:
  explicit TempDir(const std::string& parent = "");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The journal and backups of a test go to a state directory of its own,
// never the user's.
struct ScratchState {
  TempDir dir;
  StateDirectory store{dir.path()};
};

// The program's paths are UTF-8 on every platform; std::filesystem's narrow
// strings are not on Windows.
std::string Utf8(const std::filesystem::path& path);
std::filesystem::path PathOf(const std::string& utf8);

// Makes dir the current directory until the end of the scope.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir);
  ~ScopedCurrentDir();

 private:
  std::filesystem::path previous_;
};

// The SAVEGAME directory in parent as the program names it, with the
// platform's separators and one at the end.
std::string SaveGameDirIn(const std::string& parent);

// Creates a directory that must not exist yet; throws otherwise.
void MakeDirectory(const std::string& path);

// Puts the file replacement in the place of path, as a program that saves
// by replacing does: the old file is moved aside to path + ".old" (where it
// stays reachable), then replacement is renamed to path. Windows refuses to
// rename a file over one that is open, so this is how it is done there.
void ReplaceFile(const std::string& path, const std::string& replacement);

// A copy of the file at path in dir, under a directory of 80 letters and
// SAVEGAME, named with two UTF-8 letters: a path longer than any path line,
// whose name is shown by its glyphs. Gives the copy's path.
std::string CopyToLongUtf8Path(const TempDir& dir, const std::string& path);

std::string ReadFileBytes(const std::string& path);
// How many hidden files of restores of the saved game named name are left in
// dir.
int RestoreFilesLeftIn(const std::string& dir, const std::string& name);
// The digest (store/file_digest.h) of the file at path, hashed from one
// read of it whole.
uint64_t DigestOfFileAt(const std::string& path);
// Creates or empties the file at path and writes bytes into it.
void WriteFileBytes(const std::string& path, std::string_view bytes);

// Runs the structure scan unseen; true when the file was accepted.
bool ScanAccepted(SaveGame& save_game, LocatedRecords& records);

// The colour of a highlighted selection: light cyan on black.
inline constexpr Colour kHighlight{11, 0};

// The text of a row with trailing blanks removed.
std::string RowText(const Screen& screen, int row);

// Keeps a copy of the screen each time the program waits for a key, so a test
// can look at every screen the user saw, and the progress row each time long
// work shows its progress; the keyboard, when given, hears of each report.
class ScreenRecorder : public Display {
 public:
  explicit ScreenRecorder(ScriptedKeys* keys = nullptr) : keys_(keys) {}
  void Render(const Screen& screen) override { frames.push_back(screen); }
  void ShowProgress(const Screen& screen) override {
    progress_rows.push_back(RowText(screen, kThirdMessageRow));
    if (keys_ != nullptr) keys_->WorkReported();
  }
  std::vector<Screen> frames;
  std::vector<std::string> progress_rows;

 private:
  ScriptedKeys* keys_;
};

// A console whose keys come from a script (which throws when a screen asks
// for more), recording every screen shown.
struct ScriptedConsole {
  ScriptedKeys keys;
  ScreenRecorder recorder{&keys};
  Console console{keys, &recorder};

  Screen& screen() { return console.screen; }
  // The screen as it was when the n-th key (from 0) was read.
  const Screen& Shown(size_t n) const { return recorder.frames.at(n); }
  // Rows 22 to 25 as they are now, trailing blanks removed.
  std::vector<std::string> MessageRows() const;
};

}  // namespace sgedit::testing
