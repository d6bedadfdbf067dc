// SPDX-License-Identifier: MIT
// Every call through which the saved games, their listing, the journal, the
// lock and the backups reach the file system: opening, reading, writing,
// flushing, locking, closing, statuses, names, directories and the current
// directory. The editor uses the system's own; tests put a FileIo in between
// that makes a chosen call fail on a real file, or that watches every write.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/mapped_file.h"

namespace sgedit {

// ReadAt and MapForReading may be called from two threads at once, on the
// same file: the block scans read ahead on a second thread.
class FileIo {
 public:
  virtual ~FileIo() = default;
  virtual platform::Failure OpenExisting(const std::string& path, platform::Access access,
                                         platform::File& file);
  virtual platform::Failure CreateNew(const std::string& path, platform::File& file);
  // Closes the file, and so drops a lock taken through it.
  virtual void Close(platform::File& file);
  virtual platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                                    int64_t offset);
  virtual platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                                     int64_t offset);
  // Maps [offset, offset + size) of the file, file_length bytes long, for
  // reading without a copy (platform/mapped_file.h); where it gives a
  // failure, the scans read instead.
  virtual platform::Failure MapForReading(const platform::File& file, int64_t file_length,
                                          int64_t offset, size_t size,
                                          platform::MappedBytes& mapped);
  virtual platform::Failure Flush(const platform::File& file);
  virtual platform::Failure CopyAccessRights(const std::string& path, const platform::File& file);
  virtual platform::Failure TryLock(const platform::File& file, bool& locked);
  virtual void Unlock(const platform::File& file);
  virtual platform::Failure CutTo(const platform::File& file, int64_t length);
  virtual std::optional<platform::FileStatus> StatusOf(const platform::File& file);
  virtual std::optional<platform::FileStatus> StatusOfPath(const std::string& path);
  virtual platform::Failure RemoveFile(const std::string& path);
  virtual platform::Failure RenameFile(const std::string& from, const std::string& to);
  virtual platform::Failure CheckAncestorDirectory(const std::string& dir);
  virtual platform::Failure MakeDirectories(const std::string& dir);
  virtual platform::Failure FlushDirectory(const std::string& dir);
  virtual platform::DirectoryListing ReadDirectory(const std::string& dir);
  virtual std::string CurrentDirectory();
  virtual std::string AbsolutePath(const std::string& path);
  virtual platform::Failure ResolveDirectory(const std::string& dir, std::string& resolved);
  virtual platform::Failure FollowLinks(const std::string& path, std::string& target);

  // sgedit's own files and directories, each reached by walking down from
  // the state directory (platform::OwnPath).
  virtual platform::Failure OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                        platform::File& file);
  virtual platform::Failure CreateOwnFile(const platform::OwnPath& path, platform::File& file);
  virtual platform::Failure RemoveOwnFile(const platform::OwnPath& path);
  virtual platform::Failure RenameOwnFile(const platform::OwnPath& from,
                                          const platform::OwnPath& to);
  virtual std::optional<platform::FileStatus> StatusOfOwn(const platform::OwnPath& path);
  virtual platform::Failure CheckOwnDirectory(const platform::OwnPath& dir, bool& there);
  virtual platform::Failure MakeOwnDirectory(const platform::OwnPath& dir, bool& created);
  virtual platform::Failure FlushOwnDirectory(const platform::OwnPath& dir);
  virtual platform::DirectoryListing ReadOwnDirectory(const platform::OwnPath& dir);

  // ReadDirectory's entries; none when dir cannot be read.
  std::vector<platform::DirectoryEntry> ListDirectory(const std::string& dir) {
    return ReadDirectory(dir).entries;
  }
  std::vector<platform::DirectoryEntry> ListOwnDirectory(const platform::OwnPath& dir) {
    return ReadOwnDirectory(dir).entries;
  }

  // Reads as much of [offset, offset + size) as the file holds, going on after
  // short reads; the rest of the buffer is zeroed. Gives the failure, if any,
  // and how many bytes were read in filled when it is given.
  platform::Failure ReadFully(const platform::File& file, void* buffer, size_t size, int64_t offset,
                              size_t* filled = nullptr);
  // Writes all of the buffer, going on after short writes.
  platform::Failure WriteFully(const platform::File& file, const void* buffer, size_t size,
                               int64_t offset);
};

// The system's calls, unchanged.
FileIo& SystemFileIo();

}  // namespace sgedit
