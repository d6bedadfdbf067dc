// SPDX-License-Identifier: MIT
// What the editor needs of the system's files and directories. Each platform
// has one implementation (platform/posix/, platform/windows/), chosen by the
// build; everything above this header is the same on every platform.
// Paths are the system's own bytes on POSIX and UTF-8 on Windows, with '/' or
// the platform's own separator between names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sgedit::platform {

// The separator the platform shows between the names of a path.
extern const char kPathSeparator;

// A reason the system gave, as readable text ("No such file or directory").
using Failure = std::optional<std::string>;

// An open file, closed when it is destroyed. Moves, never copies.
class File {
 public:
  File() = default;
  explicit File(intptr_t handle) : handle_(handle) {}
  File(File&& other) noexcept : handle_(other.Release()) {}
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      Close();
      handle_ = other.Release();
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File() { Close(); }

  bool IsOpen() const { return handle_ != kNone; }
  // The system's handle (a descriptor on POSIX, a HANDLE on Windows).
  intptr_t Handle() const { return handle_; }
  // Each platform's own.
  void Close();

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t Release() {
    const intptr_t handle = handle_;
    handle_ = kNone;
    return handle;
  }
  intptr_t handle_ = kNone;
};

// What the system says of a file: who it is and when it last changed. Two
// statuses name the same file when device and file_id agree; a file is
// unchanged when, in addition, its length and both times are the same.
struct FileStatus {
  uint64_t device = 0;   // st_dev; the volume serial number on Windows
  uint64_t file_id = 0;  // st_ino; the file index on Windows
  int64_t length = 0;
  int64_t modified_ns = 0;  // last write of the contents
  int64_t changed_ns = 0;   // last change of contents or attributes (ctime)
  int64_t born_ns = 0;      // creation, where the system keeps it (Linux); else 0
  bool regular = false;
  bool directory = false;
  bool linked = true;  // false once the last name of the file is gone
  uint32_t names = 1;  // how many names (hard links) the file has

  bool SameFile(const FileStatus& other) const {
    return device == other.device && file_id == other.file_id;
  }
  bool Unchanged(const FileStatus& other) const {
    return SameFile(other) && length == other.length && modified_ns == other.modified_ns &&
           changed_ns == other.changed_ns;
  }
};

// One read or write: how many bytes it moved, or why it failed. A short
// count is not a failure (reads give 0 at the end of the file).
struct IoResult {
  size_t done = 0;
  Failure failure;
};

enum class Access { kReadOnly, kReadWrite };

// Opens an existing regular file without locking other programs out: they
// may go on reading, writing, renaming and deleting it. A directory, a FIFO
// or a device is refused ("Not a regular file") without blocking.
Failure OpenExisting(const std::string& path, Access access, File& file);
// Creates a file that must not exist yet, for reading and writing, with the
// access any new file of the user's has (the permissions less the umask on
// POSIX; on Windows those of its directory); a symbolic link in its place
// counts as existing.
Failure CreateNew(const std::string& path, File& file);
// A file or directory of sgedit's own state directory: the directory itself
// (root) and the names on the way down from it. Every call given one opens
// the state directory, then each directory below it in turn, relative to the
// one above and never through a symbolic link, and checks each one opened
// as CheckOwnDirectory does; the call then acts relative to the last. A
// directory swapped for a link or for another user's directory between a
// check and its use stops the call instead of leading it elsewhere. (On
// Windows each directory on the way is held open, so that none can be
// renamed, removed or replaced until the call is done.)
struct OwnPath {
  std::string root;
  std::vector<std::string> names;

  OwnPath Below(std::string name) const {
    OwnPath below = *this;
    below.names.push_back(std::move(name));
    return below;
  }
  // The whole path, for messages and for the calls that take a path.
  std::string Full() const {
    std::string full = root;
    for (const std::string& name : names) full += kPathSeparator + name;
    return full;
  }
  bool operator==(const OwnPath&) const = default;
};

// Opens an existing regular file; a symbolic link (on Windows a reparse
// point) in its place is refused, never followed.
Failure OpenOwnFile(const OwnPath& path, Access access, File& file);
// Creates a file that must not exist yet (a link in its place counts as
// existing), for reading and writing by the user alone.
Failure CreateOwnFile(const OwnPath& path, File& file);
Failure RemoveOwnFile(const OwnPath& path);
// Fails, moving nothing, when anything is at `to`: sgedit's own files only
// ever move to a name that is free, and of two sgedits that chose the same
// one at once, neither may put its file in the place of the other's.
Failure RenameOwnFile(const OwnPath& from, const OwnPath& to);
// What is at path, a link not followed (then neither regular nor a
// directory); nothing when nothing is there.
std::optional<FileStatus> StatusOfOwn(const OwnPath& path);
// What makes dir unfit to hold sgedit's own files, as a sentence part ("is a
// symbolic link"); nothing when it is a real directory of the user's that
// nobody else can write (on Windows: a directory that is no reparse point),
// or when nothing at all is there (a dangling link is something); there
// tells which of the two it was.
Failure CheckOwnDirectory(const OwnPath& dir, bool& there);
// Creates the one directory, readable only by the user; an existing one is
// no failure, and created tells which it was.
Failure MakeOwnDirectory(const OwnPath& dir, bool& created);
// Makes the names created or removed in dir durable.
Failure FlushOwnDirectory(const OwnPath& dir);

// Gives the open file the access rights of the file at path (its owner and
// group, where they differ and the system lets them be given, then its
// permission bits, on POSIX; on Windows a new file takes its directory's,
// and nothing is done). Used where a file is written anew in another's place.
Failure CopyAccessRights(const std::string& path, const File& file);

// Takes an exclusive lock on the open file, without waiting: locked tells
// whether it was taken or is held by another open of the file (in this
// process or another). Every sgedit honours it; other programs never see it.
// It ends when the file is closed, also when the process dies.
Failure TryLock(const File& file, bool& locked);
// Drops the lock taken through the open file, which stays open.
void Unlock(const File& file);

// Cuts the open file, open for writing, to length bytes; nothing is flushed.
Failure CutTo(const File& file, int64_t length);

// One call of the system: may move fewer bytes than asked. Interrupted calls
// are retried inside.
IoResult ReadAt(const File& file, void* buffer, size_t size, int64_t offset);
IoResult WriteAt(const File& file, const void* buffer, size_t size, int64_t offset);
// Everything written so far, and the length, reach the disk before this
// returns (times need not: the editor never relies on them surviving a crash).
Failure Flush(const File& file);

std::optional<FileStatus> StatusOf(const File& file);
// Follows symbolic links; nothing when the path names no file.
std::optional<FileStatus> StatusOfPath(const std::string& path);

// What would let another user rename or replace what lies in dir, a
// directory above the state directory, as a sentence part: written by
// anyone without the sticky bit (which /tmp has). Nothing when it is safe,
// or not there; on Windows, always nothing.
Failure CheckAncestorDirectory(const std::string& dir);

Failure RemoveFile(const std::string& path);
// Replaces `to` if it exists.
Failure RenameFile(const std::string& from, const std::string& to);
// Makes the names created or removed in dir durable (a no-op where the
// system does that itself).
Failure FlushDirectory(const std::string& dir);
// Creates dir and its missing parents, readable only by the user.
Failure MakeDirectories(const std::string& dir);

struct DirectoryEntry {
  std::string name;
  bool hidden = false;  // a leading "."; on Windows also the hidden and system attributes
};
struct DirectoryListing {
  std::vector<DirectoryEntry> entries;
  // Why the directory could not be read; nothing when it was read, and when
  // there is no directory of that name (then there are no entries).
  Failure failure;
};
// The entries of dir other than "." and "..", in the order the system gives
// them.
DirectoryListing ReadDirectory(const std::string& dir);
// The same, empty when dir cannot be read.
inline std::vector<DirectoryEntry> ListDirectory(const std::string& dir) {
  return ReadDirectory(dir).entries;
}
// The entries of one of sgedit's own directories, walked to as every
// OwnPath is.
DirectoryListing ReadOwnDirectory(const OwnPath& dir);

std::string CurrentDirectory();
// The path from the root of the directory that holds path's last name (its
// links resolved where the system can), with that name after it; path itself
// when the system cannot tell. Where the system takes a name in any case,
// each name is in the case the disk has it.
std::string AbsolutePath(const std::string& path);
// The path from the root of the directory dir, as the current directory
// reads once it has been changed to dir: on POSIX with every link on the way
// resolved (as getcwd gives it), on Windows the full path name. Fails when
// the system cannot resolve it (POSIX: nothing there, a link leading nowhere).
Failure ResolveDirectory(const std::string& dir, std::string& resolved);
// The file a symbolic link at path leads to, through every link on the way;
// path itself when it is no link (Windows: always). Fails when a link leads
// nowhere.
Failure FollowLinks(const std::string& path, std::string& target);

// Where sgedit keeps its own files (the journal, the backups):
// $XDG_STATE_HOME/sgedit, else $HOME/.local/state/sgedit; %LOCALAPPDATA%\sgedit
// on Windows. Nothing when the environment names no such place.
std::optional<std::string> StateDirectory();

}  // namespace sgedit::platform
