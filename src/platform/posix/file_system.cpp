// SPDX-License-Identifier: MIT
// The file system over POSIX calls.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/posix/system_files.h"

namespace sgedit::platform {
namespace posix {

namespace {

int64_t Nanoseconds(const timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

FileStatus StatusFrom(const struct stat& info) {
  FileStatus status;
  status.device = static_cast<uint64_t>(info.st_dev);
  status.file_id = static_cast<uint64_t>(info.st_ino);
  status.length = static_cast<int64_t>(info.st_size);
#if SGEDIT_STAT_HAS_TIMESPEC_NAMES
  status.modified_ns = Nanoseconds(info.st_mtimespec);
  status.changed_ns = Nanoseconds(info.st_ctimespec);
#else
  status.modified_ns = Nanoseconds(info.st_mtim);
  status.changed_ns = Nanoseconds(info.st_ctim);
#endif
  status.regular = S_ISREG(info.st_mode);
  status.directory = S_ISDIR(info.st_mode);
  status.linked = info.st_nlink > 0;
  status.names = static_cast<uint32_t>(info.st_nlink);
  return status;
}

#if defined(STATX_BTIME)
int64_t Nanoseconds(const struct statx_timestamp& time) {
  return static_cast<int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The same status as fstatat gives, with the creation time where the file
// system keeps one: one call where two would be needed otherwise.
FileStatus StatusFrom(const struct statx& info) {
  FileStatus status;
  status.device = static_cast<uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor));
  status.file_id = static_cast<uint64_t>(info.stx_ino);
  status.length = static_cast<int64_t>(info.stx_size);
  status.modified_ns = Nanoseconds(info.stx_mtime);
  status.changed_ns = Nanoseconds(info.stx_ctime);
  status.born_ns = (info.stx_mask & STATX_BTIME) != 0 ? Nanoseconds(info.stx_btime) : 0;
  status.regular = S_ISREG(info.stx_mode);
  status.directory = S_ISDIR(info.stx_mode);
  status.linked = info.stx_nlink > 0;
  status.names = static_cast<uint32_t>(info.stx_nlink);
  return status;
}
#endif

}  // namespace

std::string Reason(int error) { return std::strerror(error); }

int Descriptor(const File& file) { return static_cast<int>(file.Handle()); }

std::optional<FileStatus> StatusAt(int dir_fd, const char* path, int flags) {
#if defined(STATX_BTIME)
  struct statx extended = {};
  if (statx(dir_fd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0) {
    return StatusFrom(extended);
  }
  // A kernel older than statx, or a sandbox that refuses it, still answers
  // fstatat.
  if (errno != ENOSYS && errno != EPERM) return std::nullopt;
#endif
  struct stat info = {};
  if (fstatat(dir_fd, path, &info, flags) != 0) return std::nullopt;
  return StatusFrom(info);
}

Failure OpenRegular(int dir_fd, const std::string& path, int flags, File& file) {
  constexpr char kNotRegular[] = "Not a regular file";
  file.Close();
  const int fd = openat(dir_fd, path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  // A directory opened for writing fails before fstat could tell.
  if (fd < 0) return errno == EISDIR ? Failure(kNotRegular) : Reason(errno);
  File opened(fd);
  struct stat info = {};
  if (fstat(fd, &info) != 0) return Reason(errno);
  if (!S_ISREG(info.st_mode)) return kNotRegular;
  // The status flags asked for, without O_NONBLOCK; the access mode in them
  // is ignored.
  if (fcntl(fd, F_SETFL, flags) != 0) return Reason(errno);
  file = std::move(opened);
  return std::nullopt;
}

int AccessFlags(Access access) { return access == Access::kReadWrite ? O_RDWR : O_RDONLY; }

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

void ListEntries(DIR* dir, DirectoryListing& listing) {
  std::unique_ptr<DIR, DirCloser> handle(dir);
  for (;;) {
    // readdir tells the end from a failure only by errno.
    errno = 0;
    const dirent* entry = readdir(handle.get());
    if (entry == nullptr) {
      if (errno != 0) listing.failure = Reason(errno);
      return;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.push_back({name, name[0] == '.'});
  }
}

}  // namespace posix

using posix::AccessFlags;
using posix::Descriptor;
using posix::Reason;

const char kPathSeparator = '/';

void File::Close() {
  if (IsOpen()) close(Descriptor(*this));
  handle_ = kNone;
}

Failure OpenExisting(const std::string& path, Access access, File& file) {
  return posix::OpenRegular(AT_FDCWD, path, AccessFlags(access), file);
}

Failure CreateNew(const std::string& path, File& file) {
  file.Close();
  // O_EXCL also refuses a symbolic link in the file's place, dangling or not.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return Reason(errno);
  file = File(fd);
  return std::nullopt;
}

Failure CopyAccessRights(const std::string& path, const File& file) {
  struct stat info = {};
  if (stat(path.c_str(), &info) != 0) return Reason(errno);
  struct stat made = {};
  if (fstat(Descriptor(file), &made) != 0) return Reason(errno);
  // The owner first: a change of owner may clear the set-id bits.
  if ((made.st_uid != info.st_uid || made.st_gid != info.st_gid) &&
      fchown(Descriptor(file), info.st_uid, info.st_gid) != 0) {
    return Reason(errno);
  }
  if (fchmod(Descriptor(file), info.st_mode & 07777) != 0) return Reason(errno);
  return std::nullopt;
}

Failure TryLock(const File& file, bool& locked) {
  locked = false;
  // flock, not fcntl: its lock belongs to the open file, so two opens within
  // one process exclude each other too, and closing another descriptor of
  // the same file does not drop it.
  for (;;) {
    if (flock(Descriptor(file), LOCK_EX | LOCK_NB) == 0) {
      locked = true;
      return std::nullopt;
    }
    if (errno == EWOULDBLOCK) return std::nullopt;
    if (errno != EINTR) return Reason(errno);
  }
}

void Unlock(const File& file) {
  while (flock(Descriptor(file), LOCK_UN) != 0 && errno == EINTR) {
  }
}

Failure CutTo(const File& file, int64_t length) {
  while (ftruncate(Descriptor(file), static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return Reason(errno);
  }
  return std::nullopt;
}

IoResult ReadAt(const File& file, void* buffer, size_t size, int64_t offset) {
  for (;;) {
    const ssize_t got = pread(Descriptor(file), buffer, size, static_cast<off_t>(offset));
    if (got >= 0) return {static_cast<size_t>(got), std::nullopt};
    if (errno != EINTR) return {0, Reason(errno)};
  }
}

IoResult WriteAt(const File& file, const void* buffer, size_t size, int64_t offset) {
  for (;;) {
    const ssize_t put = pwrite(Descriptor(file), buffer, size, static_cast<off_t>(offset));
    if (put >= 0) return {static_cast<size_t>(put), std::nullopt};
    if (errno != EINTR) return {0, Reason(errno)};
  }
}

Failure Flush(const File& file) {
  // fdatasync where the system has it: it leaves out the times, which saves
  // a journal commit of the file system on every flush.
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
  if (fdatasync(Descriptor(file)) != 0) return Reason(errno);
#else
  if (fsync(Descriptor(file)) != 0) return Reason(errno);
#endif
  return std::nullopt;
}

std::optional<FileStatus> StatusOf(const File& file) {
  return posix::StatusAt(Descriptor(file), "", AT_EMPTY_PATH);
}

std::optional<FileStatus> StatusOfPath(const std::string& path) {
  return posix::StatusAt(AT_FDCWD, path.c_str(), 0);
}

Failure CheckAncestorDirectory(const std::string& dir) {
  struct stat info = {};
  if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return std::nullopt;
  if ((info.st_mode & S_IWOTH) != 0 && (info.st_mode & S_ISVTX) == 0) {
    return "can be written by anyone and has no sticky bit";
  }
  return std::nullopt;
}

Failure RemoveFile(const std::string& path) {
  if (unlink(path.c_str()) != 0) return Reason(errno);
  return std::nullopt;
}

Failure RenameFile(const std::string& from, const std::string& to) {
  if (rename(from.c_str(), to.c_str()) != 0) return Reason(errno);
  return std::nullopt;
}

Failure FlushDirectory(const std::string& dir) {
  const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Reason(errno);
  File directory(fd);
  if (fsync(fd) != 0) return Reason(errno);
  return std::nullopt;
}

Failure MakeDirectories(const std::string& dir) {
  for (size_t end = dir.find('/', 1);; end = dir.find('/', end + 1)) {
    const std::string prefix = dir.substr(0, end);
    if (!prefix.empty() && mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return Reason(errno);
    }
    if (end == std::string::npos) break;
  }
  struct stat info = {};
  if (stat(dir.c_str(), &info) != 0) return Reason(errno);
  if (!S_ISDIR(info.st_mode)) return Reason(ENOTDIR);
  return std::nullopt;
}

DirectoryListing ReadDirectory(const std::string& dir) {
  DirectoryListing listing;
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) {
    // No directory there at all, or a file in its place, is not a failure.
    if (errno != ENOENT && errno != ENOTDIR) listing.failure = Reason(errno);
    return listing;
  }
  posix::ListEntries(handle, listing);
  return listing;
}

std::string CurrentDirectory() {
  // getcwd(nullptr, 0) allocating the buffer is an extension; a buffer that
  // grows until the path fits is POSIX.
  for (std::string buffer(256, '\0');; buffer.resize(buffer.size() * 2)) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
    if (errno != ERANGE) return ".";
  }
}

std::string AbsolutePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr), &std::free);
  if (!real) return path;
  const std::string resolved = real.get();
  return resolved == "/" ? "/" + name : resolved + "/" + name;
}

Failure ResolveDirectory(const std::string& dir, std::string& resolved) {
  std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr), &std::free);
  if (!real) return Reason(errno);
  resolved = real.get();
  return std::nullopt;
}

Failure FollowLinks(const std::string& path, std::string& target) {
  struct stat info = {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
    target = path;
    return std::nullopt;
  }
  std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
  if (!real) return Reason(errno);
  target = real.get();
  return std::nullopt;
}

std::optional<std::string> StateDirectory() {
  const char* state_home = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is to be ignored, as the XDG base directory rules say.
  if (state_home != nullptr && state_home[0] == '/') return std::string(state_home) + "/sgedit";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/sgedit";
  return std::nullopt;
}

}  // namespace sgedit::platform
