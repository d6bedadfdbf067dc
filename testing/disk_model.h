// SPDX-License-Identifier: MIT
// What a disk holds for sure, and what a power cut may still take away: for
// each file the bytes as of its last flush and the writes made since, for
// each directory the names as of its last flush and the changes made since.
// A crash state is one choice for each of those unflushed parts: a write is
// kept or dropped sector by sector (so also kept whole, dropped whole or
// torn), in any order; a file cut short is cut or not; a created, renamed or
// removed name is there or not.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace sgedit::testing {

// The unit a disk writes whole: a piece of a write within one sector lands
// entirely or not at all.
inline constexpr int64_t kDiskSectorSize = 512;

// What a name in a directory stands for: a file, by its number, or a
// directory (directories are known by their paths: nothing renames them).
struct DiskEntry {
  bool directory = false;
  int file = -1;
};

// One call that changes what the disk may hold after a power cut. Paths of
// directories are relative to the watched directory, which is "".
struct DiskChange {
  enum class Kind { kWrite, kCut, kFlush, kAddEntry, kRename, kRemove, kFlushDirectory };
  Kind kind = Kind::kWrite;
  int file = -1;               // kWrite, kCut, kFlush
  int64_t offset = 0;          // kWrite; the length a kCut leaves
  std::vector<uint8_t> bytes;  // kWrite
  std::string dir;             // the entry changes and kFlushDirectory
  std::string name;            // kAddEntry, kRemove; the old name of kRename
  std::string new_name;        // kRename
  DiskEntry entry;             // kAddEntry
};

// A crash state spelled out: the directories there are (parents first), the
// names of files in them, and each named file's bytes.
struct DiskImage {
  std::vector<std::string> directories;
  std::vector<std::pair<std::string, int>> files;
  std::map<int, std::vector<uint8_t>> contents;
};

// The disk under one directory, as the changes applied so far leave it. It
// points into the changes it was given, which must outlive it.
class DiskModel {
 public:
  // What was on the disk before the watching began, all of it durable.
  int AddDurableFile(std::vector<uint8_t> bytes);
  void AddDurableEntry(const std::string& dir, const std::string& name, DiskEntry entry);

  void Apply(const DiskChange& change);

  // The choices a power cut has now, in the order Image takes them: one group
  // per unflushed write, one choice for each sector it touches, then one
  // group of one per unflushed change of a name.
  std::vector<size_t> ChoiceGroups() const;
  // The crash state of these choices (true: the piece or the change landed).
  DiskImage Image(const std::vector<bool>& choices) const;

 private:
  struct File {
    std::vector<uint8_t> durable;
    std::vector<const DiskChange*> unflushed;
  };
  struct Directory {
    std::map<std::string, DiskEntry> durable;
    std::vector<const DiskChange*> unflushed;
  };

  // The file's bytes when its unflushed pieces land as the choices from
  // first_choice on say.
  std::vector<uint8_t> Content(size_t file, const std::vector<bool>& choices,
                               size_t first_choice) const;

  std::vector<File> files_;
  std::map<std::string, Directory> dirs_;
};

// The crash states to try for these choice groups: every one when there are
// at most `budget`; otherwise everything kept, nothing kept, and random
// states, each write kept, dropped or torn at random, up to `budget` in all.
std::vector<std::vector<bool>> CrashChoices(const std::vector<size_t>& groups, size_t budget,
                                            std::mt19937_64& random);

}  // namespace sgedit::testing
