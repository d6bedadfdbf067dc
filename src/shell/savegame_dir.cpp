#include "shell/savegame_dir.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace sgedit {
namespace {

constexpr char kSaveGameDirName[] = "SAVEGAME";

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::string SaveGameDirName(const std::string& parent) {
  if (IsDirectory(parent + "/" + kSaveGameDirName)) return kSaveGameDirName;
  DirHandle dir(opendir(parent.c_str()));
  std::string best;
  if (dir) {
    while (const dirent* entry = readdir(dir.get())) {
      const std::string name = entry->d_name;
      if (EqualIgnoringCase(name, kSaveGameDirName) && IsDirectory(parent + "/" + name) &&
          (best.empty() || name < best)) {
        best = name;
      }
    }
  }
  return best.empty() ? kSaveGameDirName : best;
}

std::vector<std::string> RegularFileNames(const std::string& dir, size_t limit) {
  std::vector<std::string> names;
  DirHandle handle(opendir(dir.c_str()));
  if (!handle) return names;
  while (names.size() < limit) {
    const dirent* entry = readdir(handle.get());
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;
    if (IsRegularFile(dir + name)) names.push_back(name);
  }
  return names;
}

}  // namespace sgedit
