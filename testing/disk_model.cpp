// SPDX-License-Identifier: MIT

#include "testing/disk_model.h"

#include <algorithm>
#include <stdexcept>

namespace sgedit::testing {
namespace {

using Kind = DiskChange::Kind;

// Rounds down, so a write at offset 1000 begins in sector 1.
int64_t FirstSector(const DiskChange& write) { return write.offset / kDiskSectorSize; }

// The pieces of a change of a file's bytes: a cut is one.
int64_t SectorsOf(const DiskChange& write) {
  if (write.kind == Kind::kCut) return 1;
  const auto end = write.offset + static_cast<int64_t>(write.bytes.size());
  return (end + kDiskSectorSize - 1) / kDiskSectorSize - FirstSector(write);
}

// Lays the piece of the write within sector `sector` over bytes, which grow
// (with zeros) when it lies beyond their end.
void LandPiece(const DiskChange& write, int64_t sector, std::vector<uint8_t>& bytes) {
  if (write.kind == Kind::kCut) {
    bytes.resize(std::min(bytes.size(), static_cast<size_t>(write.offset)));
    return;
  }
  const int64_t end = write.offset + static_cast<int64_t>(write.bytes.size());
  const int64_t from = std::max(write.offset, sector * kDiskSectorSize);
  const int64_t to = std::min(end, (sector + 1) * kDiskSectorSize);
  if (static_cast<int64_t>(bytes.size()) < to) bytes.resize(static_cast<size_t>(to));
  std::copy(write.bytes.begin() + (from - write.offset), write.bytes.begin() + (to - write.offset),
            bytes.begin() + from);
}

void ApplyEntryChange(const DiskChange& change, std::map<std::string, DiskEntry>& entries) {
  switch (change.kind) {
    case Kind::kAddEntry:
      entries[change.name] = change.entry;
      break;
    case Kind::kRemove:
      // Erasing a name that is not there does nothing, which matters when the change that added it
      // was itself dropped.
      entries.erase(change.name);
      break;
    case Kind::kRename:
      // A rename whose name never reached the disk moves nothing.
      if (const auto it = entries.find(change.name); it != entries.end()) {
        // Copied first, because the erase ends the life of the entry the iterator points to. The
        // assignment that follows replaces a file already under the new name.
        const DiskEntry moved = it->second;
        entries.erase(it);
        entries[change.new_name] = moved;
      }
      break;
    default:
      throw std::logic_error("not a change of a name");
  }
}

std::string Below(const std::string& dir, const std::string& name) {
  return dir.empty() ? name : dir + "/" + name;
}

}  // namespace

// The number returned is the index in files_, and it is what a DiskEntry has to carry to name this
// file.
int DiskModel::AddDurableFile(std::vector<uint8_t> bytes) {
  files_.push_back({std::move(bytes), {}});
  return static_cast<int>(files_.size()) - 1;
}

void DiskModel::AddDurableEntry(const std::string& dir, const std::string& name, DiskEntry entry) {
  dirs_[dir].durable[name] = entry;
}

void DiskModel::Apply(const DiskChange& change) {
  switch (change.kind) {
    case Kind::kWrite:
    case Kind::kCut:
      files_.at(static_cast<size_t>(change.file)).unflushed.push_back(&change);
      break;
    case Kind::kFlush: {
      File& file = files_.at(static_cast<size_t>(change.file));
      for (const DiskChange* write : file.unflushed) {
        for (int64_t s = 0; s < SectorsOf(*write); ++s) {
          LandPiece(*write, FirstSector(*write) + s, file.durable);
        }
      }
      file.unflushed.clear();
      break;
    }
    case Kind::kAddEntry:
      // A file first met here is a new one, empty on the disk.
      if (!change.entry.directory && change.entry.file >= static_cast<int>(files_.size())) {
        files_.resize(static_cast<size_t>(change.entry.file) + 1);
      }
      dirs_[change.dir].unflushed.push_back(&change);
      break;
    case Kind::kRename:
    case Kind::kRemove:
      dirs_[change.dir].unflushed.push_back(&change);
      break;
    case Kind::kFlushDirectory: {
      Directory& dir = dirs_[change.dir];
      for (const DiskChange* unflushed : dir.unflushed) ApplyEntryChange(*unflushed, dir.durable);
      dir.unflushed.clear();
      break;
    }
  }
}

// Goes through files by number, their writes in order, then directories in map order. Image and
// Content use up the choices in this same order, so the three must change together. One write over
// two sectors and one added name give {2, 1}, three choices in all.
std::vector<size_t> DiskModel::ChoiceGroups() const {
  std::vector<size_t> groups;
  for (const File& file : files_) {
    for (const DiskChange* write : file.unflushed) {
      groups.push_back(static_cast<size_t>(SectorsOf(*write)));
    }
  }
  for (const auto& [path, dir] : dirs_) groups.insert(groups.end(), dir.unflushed.size(), 1);
  return groups;
}

std::vector<uint8_t> DiskModel::Content(size_t file, const std::vector<bool>& choices,
                                        size_t first_choice) const {
  std::vector<uint8_t> bytes = files_[file].durable;
  // Pieces land in the order they were written: a later write's piece
  // covers an earlier one's where both landed.
  for (const DiskChange* write : files_[file].unflushed) {
    for (int64_t s = 0; s < SectorsOf(*write); ++s) {
      // The counter is a copy of the caller's and moves on for dropped pieces too, which keeps
      // later choices in step.
      if (choices.at(first_choice++)) LandPiece(*write, FirstSector(*write) + s, bytes);
    }
  }
  return bytes;
}

DiskImage DiskModel::Image(const std::vector<bool>& choices) const {
  std::vector<size_t> first_choice;
  size_t next = 0;
  for (const File& file : files_) {
    // Remembers where each file's choices begin, since the walk below meets files in the order of
    // their names' places, not by number. When the loop ends, next stands at the first choice for
    // a name.
    first_choice.push_back(next);
    for (const DiskChange* write : file.unflushed) next += static_cast<size_t>(SectorsOf(*write));
  }
  std::map<std::string, std::map<std::string, DiskEntry>> entries;
  for (const auto& [path, dir] : dirs_) {
    // Works on a copy of the durable names, so one model can give many crash states.
    auto& names = entries[path] = dir.durable;
    for (const DiskChange* change : dir.unflushed) {
      if (choices.at(next++)) ApplyEntryChange(*change, names);
    }
  }
  DiskImage image;
  // Only what can be reached from the top is there after the cut.
  std::vector<std::string> pending = {""};
  while (!pending.empty()) {
    const std::string dir = pending.back();
    pending.pop_back();
    for (const auto& [name, entry] : entries[dir]) {
      const std::string path = Below(dir, name);
      if (entry.directory) {
        image.directories.push_back(path);
        pending.push_back(path);
        continue;
      }
      image.files.emplace_back(path, entry.file);
      const auto number = static_cast<size_t>(entry.file);
      // Two names can stand for the same file number; its bytes are worked out once and shared.
      if (!image.contents.contains(entry.file)) {
        image.contents.emplace(entry.file, Content(number, choices, first_choice[number]));
      }
    }
  }
  return image;
}

std::vector<std::vector<bool>> CrashChoices(const std::vector<size_t>& groups, size_t budget,
                                            std::mt19937_64& random) {
  size_t total = 0;
  for (const size_t group : groups) total += group;
  std::vector<std::vector<bool>> states;
  // The limit of 20 is tested first and keeps the shift small. Groups {2, 1} make 8 states, tried
  // in full when the budget is 8 or more; with no choices at all there is one empty state.
  if (total < 20 && (size_t{1} << total) <= budget) {
    for (size_t mask = 0; mask < (size_t{1} << total); ++mask) {
      std::vector<bool>& state = states.emplace_back(total);
      // Bit i of the mask is choice i, so mask 5 lands choices 0 and 2 and drops choice 1.
      for (size_t bit = 0; bit < total; ++bit) state[bit] = ((mask >> bit) & 1) != 0;
    }
    return states;
  }
  states.emplace_back(total, true);
  states.emplace_back(total, false);
  std::uniform_int_distribution<int> three(0, 2);
  std::bernoulli_distribution coin;
  // Random states are not compared with those already there, so some may repeat.
  while (states.size() < budget) {
    std::vector<bool>& state = states.emplace_back();
    for (const size_t group : groups) {
      // A group of one sector is a coin; a longer write kept, dropped or torn.
      const int how = group == 1 ? 2 : three(random);
      for (size_t i = 0; i < group; ++i) state.push_back(how == 0 || (how == 2 && coin(random)));
    }
  }
  return states;
}

}  // namespace sgedit::testing
