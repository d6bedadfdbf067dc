// SPDX-License-Identifier: MIT
// sgedit's own files, reached by walking down from the state directory: each
// directory is opened relative to the one above it with O_NOFOLLOW and
// O_DIRECTORY, checked by fstat of what was opened, and the call acts
// relative to the last one opened, so that nothing renamed or linked into
// the way between a check and a use can lead it out of the state directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "platform/file_system.h"
#include "platform/posix/system_files.h"

namespace sgedit::platform {

using posix::Descriptor;
using posix::Reason;

// Named, not anonymous: a unity build puts this file beside the calls by
// path, whose helpers have names of their own.
namespace walk {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// What makes the directory at info unfit for sgedit's own files, as a
// sentence part; nothing when it is fit.
Failure Unfit(const struct stat& info) {
  // Asked once: every level of every walk is checked against it.
  static const uid_t user = geteuid();
  if (S_ISLNK(info.st_mode)) return "is a symbolic link";
  if (!S_ISDIR(info.st_mode)) return "is not a directory";
  if (info.st_uid != user) return "belongs to another user";
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return "can be written by other users";
  return std::nullopt;
}

// The directory that holds the last name of a path, opened and checked, or
// why it could not be (error is the system's, or 0 when a level was there
// but unfit).
struct Walked {
  File dir;
  std::string name;
  int error = 0;
  Failure failure;
};

// Opens name below dir_fd as a directory of the walk and checks it.
Failure Descend(int dir_fd, const std::string& name, const std::string& shown, File& next,
                int& error) {
  const int fd = openat(dir_fd, name.c_str(), kDirectoryFlags);
  if (fd < 0) {
    error = errno;
    return shown + ": " + Reason(error);
  }
  File opened(fd);
  struct stat info = {};
  if (fstat(fd, &info) != 0) {
    error = errno;
    return shown + ": " + Reason(error);
  }
  if (auto what = Unfit(info)) return shown + " " + *what;
  next = std::move(opened);
  return std::nullopt;
}

// The walk from the state directory, opened by its path (its parents are
// the home's business and followed as any path's are, itself never through
// a link), down to the directory holding path's last name.
Walked WalkToParent(const OwnPath& path) {
  Walked walked;
  if (path.names.empty()) {
    const size_t slash = path.root.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : path.root.substr(0, slash);
    walked.name = path.root.substr(slash + 1);
    const int fd = open(parent.c_str(), kDirectoryFlags & ~O_NOFOLLOW);
    if (fd < 0) {
      walked.error = errno;
      walked.failure = parent + ": " + Reason(walked.error);
    } else {
      walked.dir = File(fd);
    }
    return walked;
  }
  walked.name = path.names.back();
  walked.failure = Descend(AT_FDCWD, path.root, path.root, walked.dir, walked.error);
  std::string shown = path.root;
  for (size_t i = 0; i + 1 < path.names.size() && !walked.failure; ++i) {
    shown += "/" + path.names[i];
    File next;
    walked.failure = Descend(Descriptor(walked.dir), path.names[i], shown, next, walked.error);
    walked.dir = std::move(next);
  }
  return walked;
}

// The walk down to dir itself.
Failure WalkTo(const OwnPath& dir, File& opened, int& error) {
  Walked walked = WalkToParent(dir);
  error = walked.error;
  if (walked.failure) return walked.failure;
  return Descend(Descriptor(walked.dir), walked.name, dir.Full(), opened, error);
}

bool Missing(int error) { return error == ENOENT; }

}  // namespace walk

Failure OpenOwnFile(const OwnPath& path, Access access, File& file) {
  file.Close();
  const walk::Walked walked = walk::WalkToParent(path);
  if (walked.failure) return walked.failure;
  return posix::OpenRegular(Descriptor(walked.dir), walked.name,
                            posix::AccessFlags(access) | O_NOFOLLOW, file);
}

Failure CreateOwnFile(const OwnPath& path, File& file) {
  file.Close();
  const walk::Walked walked = walk::WalkToParent(path);
  if (walked.failure) return walked.failure;
  // O_EXCL also refuses a symbolic link in the file's place, dangling or not.
  const int fd = openat(Descriptor(walked.dir), walked.name.c_str(),
                        O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return Reason(errno);
  file = File(fd);
  return std::nullopt;
}

Failure RemoveOwnFile(const OwnPath& path) {
  const walk::Walked walked = walk::WalkToParent(path);
  if (walked.failure) return walked.failure;
  if (unlinkat(Descriptor(walked.dir), walked.name.c_str(), 0) != 0) return Reason(errno);
  return std::nullopt;
}

Failure RenameOwnFile(const OwnPath& from, const OwnPath& to) {
  const walk::Walked source = walk::WalkToParent(from);
  if (source.failure) return source.failure;
  const walk::Walked target = walk::WalkToParent(to);
  if (target.failure) return target.failure;
  const int from_dir = Descriptor(source.dir);
  const int to_dir = Descriptor(target.dir);
  if (renameat2(from_dir, source.name.c_str(), to_dir, target.name.c_str(), RENAME_NOREPLACE) ==
      0) {
    return std::nullopt;
  }
  // A file system that cannot rename so (some network ones), or a system
  // that refuses the call itself (an old kernel, a filter on the calls a
  // container may make): the name is looked at first, which leaves a
  // moment in which another may take it. A rename refused for any other
  // reason is refused again below.
  if (errno != EINVAL && errno != ENOSYS && errno != EPERM) return Reason(errno);
  struct stat info = {};
  if (fstatat(to_dir, target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return Reason(EEXIST);
  if (renameat(from_dir, source.name.c_str(), to_dir, target.name.c_str()) != 0) {
    return Reason(errno);
  }
  return std::nullopt;
}

std::optional<FileStatus> StatusOfOwn(const OwnPath& path) {
  const walk::Walked walked = walk::WalkToParent(path);
  if (walked.failure) return std::nullopt;
  return posix::StatusAt(Descriptor(walked.dir), walked.name.c_str(), AT_SYMLINK_NOFOLLOW);
}

Failure CheckOwnDirectory(const OwnPath& dir, bool& there) {
  there = false;
  const walk::Walked walked = walk::WalkToParent(dir);
  if (walked.failure) {
    if (walk::Missing(walked.error)) return std::nullopt;
    return "cannot be looked at: " + *walked.failure;
  }
  struct stat info = {};
  if (fstatat(Descriptor(walked.dir), walked.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return walk::Missing(errno) ? Failure() : "cannot be looked at: " + Reason(errno);
  }
  there = true;
  return walk::Unfit(info);
}

Failure MakeOwnDirectory(const OwnPath& dir, bool& created) {
  created = false;
  const walk::Walked walked = walk::WalkToParent(dir);
  if (walked.failure) return walked.failure;
  created = mkdirat(Descriptor(walked.dir), walked.name.c_str(), 0700) == 0;
  if (!created && errno != EEXIST) return Reason(errno);
  return std::nullopt;
}

Failure FlushOwnDirectory(const OwnPath& dir) {
  File opened;
  int error = 0;
  if (auto failure = walk::WalkTo(dir, opened, error)) return failure;
  if (fsync(Descriptor(opened)) != 0) return Reason(errno);
  return std::nullopt;
}

DirectoryListing ReadOwnDirectory(const OwnPath& dir) {
  DirectoryListing listing;
  File opened;
  int error = 0;
  if (auto failure = walk::WalkTo(dir, opened, error)) {
    // No directory there at all is not a failure: it holds nothing.
    if (!walk::Missing(error)) listing.failure = failure;
    return listing;
  }
  // The listing closes a descriptor of its own.
  const int fd = dup(Descriptor(opened));
  DIR* handle = fd < 0 ? nullptr : fdopendir(fd);
  if (handle == nullptr) {
    listing.failure = Reason(errno);
    if (fd >= 0) close(fd);
    return listing;
  }
  posix::ListEntries(handle, listing);
  return listing;
}

}  // namespace sgedit::platform
