#include "shell/savegame_dir.h"

#include <algorithm>
#include <cctype>
#include <utility>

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
  // Looked for among the names listed, never by opening "SAVEGAME" itself,
  // which a file system that ignores case would find under any spelling.
  std::string best;
  for (const auto& entry : platform::ListDirectory(parent)) {
    if (!EqualIgnoringCase(entry.name, kSaveGameDirName) || !IsDirectory(prefix + entry.name)) {
      continue;
    }
    if (entry.name == kSaveGameDirName) return entry.name;
    if (best.empty() || entry.name < best) best = entry.name;
  }
  return best.empty() ? kSaveGameDirName : best;
}

RegularFiles RegularFileNames(const std::string& dir) {
  platform::DirectoryListing listing = platform::ReadDirectory(dir);
  RegularFiles files{{}, std::move(listing.failure)};
  for (const auto& entry : listing.entries) {
    if (!entry.hidden && IsRegularFile(dir + entry.name)) files.names.push_back(entry.name);
  }
  return files;
}

}  // namespace sgedit
