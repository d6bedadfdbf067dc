#include "shell/savegame_dir.h"

#include <algorithm>
#include <cctype>

#include "platform/file_system.h"

namespace sgedit {
namespace {

constexpr char kSaveGameDirName[] = "SAVEGAME";

bool IsDirectory(const std::string& path) {
  const auto status = platform::StatusOfPath(path);
  return status && status->directory;
}

bool IsRegularFile(const std::string& path) {
  const auto status = platform::StatusOfPath(path);
  return status && status->regular;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string SaveGameDirName(const std::string& parent) {
  const std::string prefix = parent + platform::kPathSeparator;
  if (IsDirectory(prefix + kSaveGameDirName)) return kSaveGameDirName;
  std::string best;
  for (const auto& entry : platform::ListDirectory(parent)) {
    if (EqualIgnoringCase(entry.name, kSaveGameDirName) && IsDirectory(prefix + entry.name) &&
        (best.empty() || entry.name < best)) {
      best = entry.name;
    }
  }
  return best.empty() ? kSaveGameDirName : best;
}

std::vector<std::string> RegularFileNames(const std::string& dir, size_t limit) {
  std::vector<std::string> names;
  for (const auto& entry : platform::ListDirectory(dir)) {
    if (names.size() == limit) break;
    if (!entry.hidden && IsRegularFile(dir + entry.name)) names.push_back(entry.name);
  }
  return names;
}

}  // namespace sgedit
