// SPDX-License-Identifier: MIT

#include "testing/power_cut_disk.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>

#include "testing/test_support.h"

namespace sgedit::testing {
namespace {

namespace fs = std::filesystem;
using Kind = DiskChange::Kind;

// "a/b/c" -> {"a/b", "c"}; "a" -> {"", "a"}.
std::pair<std::string, std::string> Split(const std::string& inside) {
  // A path without a slash lies directly in the top directory, which the empty string stands for
  // in the recorded changes.
  const size_t slash = inside.rfind('/');
  if (slash == std::string::npos) return {"", inside};
  return {inside.substr(0, slash), inside.substr(slash + 1)};
}

std::vector<uint8_t> BytesOf(const std::string& path) {
  const std::string text = ReadFileBytes(path);
  return {text.begin(), text.end()};
}

// A change of the name `name` in directory dir, or of dir itself.
DiskChange NameChange(Kind kind, std::string dir, std::string name = "") {
  DiskChange change;
  change.kind = kind;
  change.dir = std::move(dir);
  change.name = std::move(name);
  return change;
}

DiskChange EntryAdded(const std::string& inside, DiskEntry entry) {
  auto [dir, name] = Split(inside);
  DiskChange change = NameChange(Kind::kAddEntry, std::move(dir), std::move(name));
  change.entry = entry;
  return change;
}

DiskChange FileChange(Kind kind, int file) {
  DiskChange change;
  change.kind = kind;
  change.file = file;
  return change;
}

// Whether the file holds exactly these bytes, read a block at a time.
bool Holds(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The sizes are compared first, so the loop can take its lengths from bytes alone, and two empty
  // files match without a read. For 150000 bytes it reads 65536, 65536 and 18928.
  if (fs::file_size(path) != bytes.size()) return false;
  std::ifstream in(path, std::ios::binary);
  std::vector<char> block(1 << 16);
  for (size_t at = 0; at < bytes.size(); at += block.size()) {
    const size_t size = std::min(block.size(), bytes.size() - at);
    if (!in.read(block.data(), static_cast<std::streamsize>(size)) ||
        std::memcmp(block.data(), bytes.data() + at, size) != 0) {
      return false;
    }
  }
  return true;
}

bool Failed(const platform::IoResult& result) { return result.failure.has_value(); }
bool Failed(const platform::Failure& failure) { return failure.has_value(); }

}  // namespace

// Wraps base_ so that calls really happen and successful changes under top_ are recorded as well.
// What is there already becomes the durable start, with its files numbered. keep_ must exist on
// the same file system, since hard links cannot leave one, and lie outside top_, because LayOut
// removes the file names there.
PowerCutDisk::PowerCutDisk(std::string top, std::string keep, FileIo& base)
    : top_(std::move(top)), keep_(std::move(keep)), base_(base) {
  for (const auto& item : fs::recursive_directory_iterator(PathOf(top_))) {
    const std::string path = Utf8(item.path());
    const auto [dir, name] = Split(*Inside(path));
    if (item.is_directory()) {
      start_.AddDurableEntry(dir, name, {true});
      continue;
    }
    const int number = start_.AddDurableFile(BytesOf(path));
    files_ = number + 1;
    fs::create_hard_link(item.path(), PathOf(KeptName(number)));
    const auto status = base_.StatusOfPath(path);
    // Device and file id stay the same whichever name a file is opened by, so Identify can still
    // find the number after a rename.
    by_identity_[{status->device, status->file_id}] = number;
    start_.AddDurableEntry(dir, name, {false, number});
  }
}

std::string PowerCutDisk::Describe(size_t n) const {
  const DiskChange& change = changes_.at(n);
  const auto named = [](const std::string& dir, const std::string& name) {
    return dir.empty() ? name : dir + "/" + name;
  };
  switch (change.kind) {
    case Kind::kWrite:
      return "write of " + std::to_string(change.bytes.size()) + " bytes at " +
             std::to_string(change.offset) + " to file " + std::to_string(change.file);
    case Kind::kCut:
      return "cut of file " + std::to_string(change.file) + " to " + std::to_string(change.offset) +
             " bytes";
    case Kind::kFlush:
      return "flush of file " + std::to_string(change.file);
    case Kind::kAddEntry:
      return "new " + std::string(change.entry.directory ? "directory " : "file ") +
             named(change.dir, change.name) +
             (change.entry.directory ? "" : " (file " + std::to_string(change.entry.file) + ")");
    case Kind::kRename:
      return "rename of " + named(change.dir, change.name) + " to " + change.new_name;
    case Kind::kRemove:
      return "removal of " + named(change.dir, change.name);
    case Kind::kFlushDirectory:
      return "flush of directory " + (change.dir.empty() ? "." : change.dir);
  }
  return "";
}

void PowerCutDisk::LayOut(const DiskImage& image) const {
  // Directories the image has too are kept and the others moved aside, not
  // removed: removing directories makes the file system go to the disk,
  // which thousands of crash states cannot wait for. Every name of a file
  // goes (the run's files live on under their second names).
  const std::set<std::string> wanted(image.directories.begin(), image.directories.end());
  std::vector<fs::path> names;
  std::vector<fs::path> strays;
  // Names are collected first and changed afterwards, since altering a tree during the walk may
  // make the iterator skip or repeat entries.
  for (auto it = fs::recursive_directory_iterator(PathOf(top_));
       it != fs::recursive_directory_iterator(); ++it) {
    if (!it->is_directory()) {
      names.push_back(it->path());
    } else if (!wanted.contains(*Inside(Utf8(it->path())))) {
      strays.push_back(it->path());
      // A stray directory moves with all it holds. If the walk went on into it, strays nested
      // inside would be listed too, and their paths would be gone once the outer one had moved.
      it.disable_recursion_pending();
    }
  }
  for (const fs::path& name : names) fs::remove(name);
  for (const fs::path& stray : strays) {
    fs::rename(stray, PathOf(keep_ + "/gone-" + std::to_string(gone_++)));
  }
  // create_directory makes one level, so the image must list a parent before its children. It
  // returns false for a directory that was kept, whose permissions then stay as they are.
  for (const std::string& dir : image.directories) {
    // As the editor makes its own directories: nobody else may write them.
    if (fs::create_directory(PathOf(top_ + "/" + dir))) {
      fs::permissions(PathOf(top_ + "/" + dir), fs::perms::owner_all);
    }
  }
  for (const auto& [path, number] : image.files) {
    fs::create_hard_link(PathOf(KeptName(number)), PathOf(top_ + "/" + path));
  }
  for (const auto& [number, bytes] : image.contents) {
    const fs::path kept = PathOf(KeptName(number));
    if (Holds(kept, bytes)) continue;
    // Written over through the second name: the same file, its bytes replaced.
    const auto size = fs::file_size(kept);
    // Opening for reading and writing keeps the old content, so a shorter one leaves a tail: 60
    // bytes over 100 leave the last 40 until resize_file cuts them. The temporary stream closes at
    // the end of this statement, so its buffer is written out before the resize.
    std::fstream(kept, std::ios::in | std::ios::out | std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    if (size > bytes.size()) fs::resize_file(kept, bytes.size());
  }
}

// Gives the path relative to top_, empty for top_ itself, or nothing if it lies outside. The test
// for the slash keeps "/t/top2" out of "/t/top". The match is on text, so paths must come in the
// same form as top_, which must not end in a slash.
std::optional<std::string> PowerCutDisk::Inside(const std::string& path) const {
  if (path == top_) return "";
  if (path.size() > top_.size() + 1 && path.starts_with(top_) && path[top_.size()] == '/') {
    return path.substr(top_.size() + 1);
  }
  return std::nullopt;
}

std::string PowerCutDisk::KeptName(int file) const { return keep_ + "/" + std::to_string(file); }

// Ties the open handle to a file number, or to -1 for a file that is not tracked. It overwrites an
// older entry, which matters because the system reuses the handles of closed files.
void PowerCutDisk::Identify(const platform::File& file) {
  const auto status = base_.StatusOf(file);
  const auto known =
      status ? by_identity_.find({status->device, status->file_id}) : by_identity_.end();
  by_handle_[file.Handle()] = known == by_identity_.end() ? -1 : known->second;
}

int PowerCutDisk::NumberOf(const platform::File& file) const {
  const auto it = by_handle_.find(file.Handle());
  return it == by_handle_.end() ? -1 : it->second;
}

platform::Failure PowerCutDisk::OpenExisting(const std::string& path, platform::Access access,
                                             platform::File& file) {
  auto failure = base_.OpenExisting(path, access, file);
  if (!failure) Identify(file);
  return failure;
}

platform::Failure PowerCutDisk::CreateNew(const std::string& path, platform::File& file) {
  return Created(path, base_.CreateNew(path, file), file);
}

platform::Failure PowerCutDisk::Created(const std::string& path, platform::Failure failure,
                                        const platform::File& file) {
  const auto inside = Inside(path);
  if (failure || !inside) {
    if (!failure) by_handle_[file.Handle()] = -1;
    return failure;
  }
  const int number = files_++;
  fs::create_hard_link(PathOf(path), PathOf(KeptName(number)));
  const auto status = base_.StatusOf(file);
  by_identity_[{status->device, status->file_id}] = number;
  by_handle_[file.Handle()] = number;
  Record(EntryAdded(*inside, {false, number}));
  return failure;
}

platform::IoResult PowerCutDisk::ReadAt(const platform::File& file, void* buffer, size_t size,
                                        int64_t offset) {
  return base_.ReadAt(file, buffer, size, offset);
}

// Records what was written, not what was asked for: if 60 of 100 bytes were done, the change holds
// 60. The bytes are copied, since the buffer belongs to the caller. A failed or empty write
// records nothing.
platform::IoResult PowerCutDisk::WriteAt(const platform::File& file, const void* buffer,
                                         size_t size, int64_t offset) {
  const platform::IoResult result = base_.WriteAt(file, buffer, size, offset);
  const int number = NumberOf(file);
  if (!Failed(result) && result.done > 0 && number >= 0) {
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    DiskChange write = FileChange(Kind::kWrite, number);
    write.offset = offset;
    write.bytes.assign(bytes, bytes + result.done);
    Record(std::move(write));
  }
  return result;
}

platform::Failure PowerCutDisk::Flush(const platform::File& file) {
  auto failure = base_.Flush(file);
  const int number = NumberOf(file);
  // Recorded after success alone, because a failed flush gives no promise about what has reached
  // the disk.
  if (!Failed(failure) && number >= 0) Record(FileChange(Kind::kFlush, number));
  return failure;
}

platform::Failure PowerCutDisk::TryLock(const platform::File& file, bool& locked) {
  return base_.TryLock(file, locked);
}

void PowerCutDisk::Unlock(const platform::File& file) { base_.Unlock(file); }

platform::Failure PowerCutDisk::CutTo(const platform::File& file, int64_t length) {
  auto failure = base_.CutTo(file, length);
  const int number = NumberOf(file);
  if (!Failed(failure) && number >= 0) {
    DiskChange cut = FileChange(Kind::kCut, number);
    cut.offset = length;
    Record(std::move(cut));
  }
  return failure;
}

std::optional<platform::FileStatus> PowerCutDisk::StatusOf(const platform::File& file) {
  auto status = base_.StatusOf(file);
  // The disk's own name for the file is none of the user's.
  if (status && status->regular && status->names > 1 && NumberOf(file) >= 0) status->names -= 1;
  return status;
}

std::optional<platform::FileStatus> PowerCutDisk::StatusOfPath(const std::string& path) {
  return Seen(path, base_.StatusOfPath(path));
}

std::optional<platform::FileStatus> PowerCutDisk::Seen(
    const std::string& path, std::optional<platform::FileStatus> status) const {
  if (status && status->regular && status->names > 1 && Inside(path)) status->names -= 1;
  return status;
}

platform::Failure PowerCutDisk::RemoveFile(const std::string& path) {
  return Removed(path, base_.RemoveFile(path));
}

platform::Failure PowerCutDisk::Removed(const std::string& path, platform::Failure failure) {
  if (const auto inside = Inside(path); !Failed(failure) && inside) {
    const auto [dir, name] = Split(*inside);
    Record(NameChange(Kind::kRemove, dir, name));
  }
  return failure;
}

platform::Failure PowerCutDisk::RenameFile(const std::string& from, const std::string& to) {
  return Renamed(from, to, base_.RenameFile(from, to));
}

platform::Failure PowerCutDisk::Renamed(const std::string& from, const std::string& to,
                                        platform::Failure failure) {
  const auto from_inside = Inside(from);
  const auto to_inside = Inside(to);
  if (Failed(failure) || !from_inside || !to_inside) return failure;
  const auto [dir, name] = Split(*from_inside);
  const auto [to_dir, new_name] = Split(*to_inside);
  // The editor renames only within a directory, which is one change on the
  // disk; a move between two would be two.
  if (dir != to_dir) throw std::logic_error("a rename between directories: " + from + " " + to);
  DiskChange rename = NameChange(Kind::kRename, dir, name);
  rename.new_name = new_name;
  Record(std::move(rename));
  return failure;
}

platform::Failure PowerCutDisk::CheckAncestorDirectory(const std::string& dir) {
  return base_.CheckAncestorDirectory(dir);
}

// The result does not say which levels were made, so the missing ones are looked up beforehand,
// from dir up to top_, and put outermost first. With top/a present, top/a/b/c gives top/a/b, then
// top/a/b/c.
platform::Failure PowerCutDisk::MakeDirectories(const std::string& dir) {
  std::vector<std::string> missing;
  for (std::string level = dir; Inside(level) && !Inside(level)->empty();
       level = level.substr(0, level.rfind('/'))) {
    if (!base_.StatusOfPath(level)) missing.insert(missing.begin(), level);
  }
  auto failure = base_.MakeDirectories(dir);
  for (const std::string& level : missing) {
    // Each level is checked again whatever the result, so that directories made before a failure
    // are recorded too.
    if (!base_.StatusOfPath(level)) continue;
    Record(EntryAdded(*Inside(level), {true}));
  }
  return failure;
}

platform::Failure PowerCutDisk::FlushDirectory(const std::string& dir) {
  return DirectoryFlushed(dir, base_.FlushDirectory(dir));
}

platform::Failure PowerCutDisk::DirectoryFlushed(const std::string& dir,
                                                 platform::Failure failure) {
  if (const auto inside = Inside(dir); !Failed(failure) && inside) {
    Record(NameChange(Kind::kFlushDirectory, *inside));
  }
  return failure;
}

platform::DirectoryListing PowerCutDisk::ReadDirectory(const std::string& dir) {
  return base_.ReadDirectory(dir);
}

std::string PowerCutDisk::CurrentDirectory() { return base_.CurrentDirectory(); }

std::string PowerCutDisk::AbsolutePath(const std::string& path) { return base_.AbsolutePath(path); }

platform::Failure PowerCutDisk::OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                            platform::File& file) {
  auto failure = base_.OpenOwnFile(path, access, file);
  if (!failure) Identify(file);
  return failure;
}

platform::Failure PowerCutDisk::CreateOwnFile(const platform::OwnPath& path, platform::File& file) {
  return Created(path.Full(), base_.CreateOwnFile(path, file), file);
}

platform::Failure PowerCutDisk::RemoveOwnFile(const platform::OwnPath& path) {
  return Removed(path.Full(), base_.RemoveOwnFile(path));
}

platform::Failure PowerCutDisk::RenameOwnFile(const platform::OwnPath& from,
                                              const platform::OwnPath& to) {
  return Renamed(from.Full(), to.Full(), base_.RenameOwnFile(from, to));
}

std::optional<platform::FileStatus> PowerCutDisk::StatusOfOwn(const platform::OwnPath& path) {
  return Seen(path.Full(), base_.StatusOfOwn(path));
}

platform::Failure PowerCutDisk::CheckOwnDirectory(const platform::OwnPath& dir, bool& there) {
  return base_.CheckOwnDirectory(dir, there);
}

platform::Failure PowerCutDisk::MakeOwnDirectory(const platform::OwnPath& dir, bool& created) {
  auto failure = base_.MakeOwnDirectory(dir, created);
  if (const auto inside = Inside(dir.Full()); !Failed(failure) && created && inside) {
    Record(EntryAdded(*inside, {true}));
  }
  return failure;
}

platform::Failure PowerCutDisk::FlushOwnDirectory(const platform::OwnPath& dir) {
  return DirectoryFlushed(dir.Full(), base_.FlushOwnDirectory(dir));
}

platform::DirectoryListing PowerCutDisk::ReadOwnDirectory(const platform::OwnPath& dir) {
  return base_.ReadOwnDirectory(dir);
}

}  // namespace sgedit::testing
