// SPDX-License-Identifier: MIT
// A FileIo that lets every call happen on real files and records, for the
// directory it watches, each call that changes what a power cut would leave:
// writes, flushes, new files, renames, removals, new directories and
// directory flushes. Afterwards any crash state of the run (see
// testing/disk_model.h) can be laid out on the real directory again, to be
// opened through the system's own calls as the next run would.
//
// The files keep their identities across crash states, as they do across a
// power cut (the journal is known by the saved game's device and inode): the
// disk gives every file it sees a second name in a directory of its own, so
// that a file whose name a crash state brings back, after the run removed or
// replaced it, is the very same file again.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "testing/disk_model.h"

namespace sgedit::testing {

class PowerCutDisk : public FileIo {
 public:
  // Watches everything under top, taking what is there now as durable;
  // keep is an empty directory on the same file system, outside top. Both
  // paths must be absolute, with no link in them. The calls go to base.
  PowerCutDisk(std::string top, std::string keep, FileIo& base = SystemFileIo());

  // The disk as the watching found it.
  const DiskModel& Start() const { return start_; }
  // Every change since, in the order the calls were made.
  const std::vector<DiskChange>& Changes() const { return changes_; }
  // The n-th change in a few words, its paths relative to top.
  std::string Describe(size_t n) const;

  // Makes the tree under top hold exactly the image: what was there is gone,
  // and every file of the image has its former identity and the image's
  // bytes.
  void LayOut(const DiskImage& image) const;

  platform::Failure OpenExisting(const std::string& path, platform::Access access,
                                 platform::File& file) override;
  platform::Failure CreateNew(const std::string& path, platform::File& file) override;
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override;
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override;
  platform::Failure Flush(const platform::File& file) override;
  platform::Failure TryLock(const platform::File& file, bool& locked) override;
  void Unlock(const platform::File& file) override;
  platform::Failure CutTo(const platform::File& file, int64_t length) override;
  std::optional<platform::FileStatus> StatusOf(const platform::File& file) override;
  std::optional<platform::FileStatus> StatusOfPath(const std::string& path) override;
  platform::Failure RemoveFile(const std::string& path) override;
  platform::Failure RenameFile(const std::string& from, const std::string& to) override;
  platform::Failure CheckAncestorDirectory(const std::string& dir) override;
  platform::Failure MakeDirectories(const std::string& dir) override;
  platform::Failure FlushDirectory(const std::string& dir) override;
  platform::DirectoryListing ReadDirectory(const std::string& dir) override;
  std::string CurrentDirectory() override;
  std::string AbsolutePath(const std::string& path) override;
  platform::Failure OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                platform::File& file) override;
  platform::Failure CreateOwnFile(const platform::OwnPath& path, platform::File& file) override;
  platform::Failure RemoveOwnFile(const platform::OwnPath& path) override;
  platform::Failure RenameOwnFile(const platform::OwnPath& from,
                                  const platform::OwnPath& to) override;
  std::optional<platform::FileStatus> StatusOfOwn(const platform::OwnPath& path) override;
  platform::Failure CheckOwnDirectory(const platform::OwnPath& dir, bool& there) override;
  platform::Failure MakeOwnDirectory(const platform::OwnPath& dir, bool& created) override;
  platform::Failure FlushOwnDirectory(const platform::OwnPath& dir) override;
  platform::DirectoryListing ReadOwnDirectory(const platform::OwnPath& dir) override;

 private:
  // The path below top ("" for top itself); nothing for a path outside it.
  std::optional<std::string> Inside(const std::string& path) const;
  std::string KeptName(int file) const;
  // Knows the file just opened by its identity (a file from outside top is
  // not watched: its number is -1).
  void Identify(const platform::File& file);
  int NumberOf(const platform::File& file) const;
  void Record(DiskChange change) { changes_.push_back(std::move(change)); }
  // What each call that changes names records, by path and by own path.
  platform::Failure Created(const std::string& path, platform::Failure failure,
                            const platform::File& file);
  platform::Failure Removed(const std::string& path, platform::Failure failure);
  platform::Failure Renamed(const std::string& from, const std::string& to,
                            platform::Failure failure);
  platform::Failure DirectoryFlushed(const std::string& dir, platform::Failure failure);
  std::optional<platform::FileStatus> Seen(const std::string& path,
                                           std::optional<platform::FileStatus> status) const;

  std::string top_;
  std::string keep_;
  FileIo& base_;
  DiskModel start_;
  std::vector<DiskChange> changes_;
  int files_ = 0;
  // How many trees LayOut has moved aside, each under a name of its own.
  mutable int gone_ = 0;
  std::map<std::pair<uint64_t, uint64_t>, int> by_identity_;
  // Handles are reused once closed, but every file is opened through here.
  std::map<intptr_t, int> by_handle_;
};

}  // namespace sgedit::testing
