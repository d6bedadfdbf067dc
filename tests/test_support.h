// Shared helpers for the unit tests: temporary directories and a console on a
// scripted keyboard.
#pragma once

#include <string>

#include "console/console.h"
#include "console/keyboard.h"

namespace sgedit::testing {

// A fresh directory under the system's temporary directory, removed with all
// its contents at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Makes dir the current directory until the end of the scope.
class ScopedCurrentDir {
 public:
  explicit ScopedCurrentDir(const std::string& dir);
  ~ScopedCurrentDir();

 private:
  std::string previous_;
};

std::string ReadFileBytes(const std::string& path);

// A console whose keys come from a script.
struct ScriptedConsole {
  ScriptedKeys keys;
  Console console{keys};
  Screen& screen() { return console.screen; }
};

// The text of a row with trailing blanks removed.
std::string RowText(const Screen& screen, int row);

}  // namespace sgedit::testing
