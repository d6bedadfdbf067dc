#include "testing/test_support.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sgedit::testing {

TempDir::TempDir(const std::string& parent) {
  const std::filesystem::path base =
      parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (base / "sgedit-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer) == nullptr) throw std::runtime_error("getcwd failed");
  previous_ = buffer;
  if (chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed: " + dir);
}

ScopedCurrentDir::~ScopedCurrentDir() {
  if (chdir(previous_.c_str()) != 0) std::abort();
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string RowText(const Screen& screen, int row) {
  std::string text = screen.Row(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> ScriptedConsole::MessageRows() const {
  std::vector<std::string> rows;
  for (int row = kFirstMessageRow; row <= Screen::kRows; ++row) {
    rows.push_back(RowText(console.screen, row));
  }
  return rows;
}

bool ScanAccepted(SaveGame& save_game, LocatedRecords& records) {
  ScanProgress unseen;
  return ScanSaveGame(save_game, records, unseen).result == ScanResult::kAccepted;
}

}  // namespace sgedit::testing
