// SPDX-License-Identifier: MIT

#include "shell/savegame_dir.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/file_system.h"
#include "store/path_names.h"

namespace sgedit {
namespace {

// Finds the directory of saved games below a parent and collects the names of the regular files in
// a directory. Both lookups list names through the given FileIo, then ask for the status of each
// candidate by its full path. The paths are joined as plain strings, so RegularFileNames needs a
// dir that already ends in the separator.
constexpr char kSaveGameDirName[] = "SAVEGAME";

bool IsDirectory(FileIo& io, const std::string& path) {
  // A status that cannot be had counts as "no", so an entry that vanishes after the listing is
  // passed over.
  const auto status = io.StatusOfPath(path);
  return status && status->directory;
}

bool IsRegularFile(FileIo& io, const std::string& path) {
  const auto status = io.StatusOfPath(path);
  return status && status->regular;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // With both ends given, std::equal also rejects names of different lengths. The casts keep bytes
  // above 127 from reaching toupper as negative values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

SaveGameDirChoice ChooseSaveGameDir(FileIo& io, const std::string& parent) {
  const std::string prefix = parent + platform::kPathSeparator;
  // Looked for among the names listed, never by opening "SAVEGAME" itself,
  // which a file system that ignores case would find under any spelling.
  SaveGameDirChoice choice;
  bool exact = false;
  bool best_holds_files = false;
  platform::DirectoryListing listing = io.ReadDirectory(parent);
  choice.failure = std::move(listing.failure);
  for (const auto& entry : listing.entries) {
    if (!EqualIgnoringCase(entry.name, kSaveGameDirName) || !IsDirectory(io, prefix + entry.name)) {
      continue;
    }
    ++choice.candidates;
    if (exact) continue;
    exact = entry.name == kSaveGameDirName;
    const bool holds_files =
        exact ||
        !RegularFileNames(io, prefix + entry.name + platform::kPathSeparator).names.empty();
    if (exact || choice.name.empty() || holds_files > best_holds_files ||
        (holds_files == best_holds_files && entry.name < choice.name)) {
      choice.name = entry.name;
      best_holds_files = holds_files;
    }
  }
  if (choice.name.empty()) choice.name = kSaveGameDirName;
  return choice;
}

platform::Failure FindSaveGamePlace(FileIo& io, const std::string& dir, SaveGamePlace& place) {
  const auto status = io.StatusOfPath(dir);
  if (!status) return "does not exist";
  if (!status->directory) return "is not a directory";
  std::string resolved;
  if (auto failure = io.ResolveDirectory(dir, resolved)) return "cannot be read: " + *failure;
  const SaveGameDirChoice choice = ChooseSaveGameDir(io, resolved);
  if (choice.failure) return "cannot be read: " + *choice.failure;
  if (choice.candidates > 0) {
    place = SaveGamePlace(resolved);
    return std::nullopt;
  }
  // Its own name tells a SAVEGAME directory: any directory holds files.
  if (std::string name = FileNameOf(resolved); EqualIgnoringCase(name, kSaveGameDirName)) {
    place = SaveGamePlace(DirectoryOf(resolved), std::move(name));
    return std::nullopt;
  }
  return "holds no SAVEGAME directory, nor is it one";
}

RegularFiles RegularFileNames(FileIo& io, const std::string& dir) {
  platform::DirectoryListing listing = io.ReadDirectory(dir);
  RegularFiles files{{}, std::move(listing.failure)};
  for (const auto& entry : listing.entries) {
    if (!entry.hidden && IsRegularFile(io, dir + entry.name)) files.names.push_back(entry.name);
  }
  return files;
}

}  // namespace sgedit
