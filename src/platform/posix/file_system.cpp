// The file system over POSIX calls.
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace sgedit::platform {
namespace {

std::string Reason(int error) { return std::strerror(error); }

constexpr char kNotRegular[] = "Not a regular file";

int Descriptor(const File& file) { return static_cast<int>(file.Handle()); }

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
  return status;
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

const char kPathSeparator = '/';

void File::Close() {
  if (IsOpen()) close(Descriptor(*this));
  handle_ = kNone;
}

Failure OpenExisting(const std::string& path, Access access, File& file) {
  file.Close();
  // Non-blocking, so that a FIFO or a device cannot hang the open; fstat then
  // turns away everything that is not a regular file.
  const int flags =
      (access == Access::kReadWrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = open(path.c_str(), flags);
  // A directory opened for writing fails before fstat could tell.
  if (fd < 0) return errno == EISDIR ? Failure(kNotRegular) : Reason(errno);
  File opened(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0) return Reason(errno);
  if (!S_ISREG(info.st_mode)) return kNotRegular;
  if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) return Reason(errno);
  file = std::move(opened);
  return std::nullopt;
}

Failure CreateNew(const std::string& path, File& file) {
  file.Close();
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return Reason(errno);
  file = File(fd);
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
  struct stat info {};
  if (fstat(Descriptor(file), &info) != 0) return std::nullopt;
  return StatusFrom(info);
}

std::optional<FileStatus> StatusOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return StatusFrom(info);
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
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) return Reason(errno);
  if (!S_ISDIR(info.st_mode)) return Reason(ENOTDIR);
  return std::nullopt;
}

DirectoryListing ReadDirectory(const std::string& dir) {
  DirectoryListing listing;
  std::unique_ptr<DIR, DirCloser> handle(opendir(dir.c_str()));
  if (!handle) {
    // No directory there at all, or a file in its place, is not a failure.
    if (errno != ENOENT && errno != ENOTDIR) listing.failure = Reason(errno);
    return listing;
  }
  for (;;) {
    // readdir tells the end from a failure only by errno.
    errno = 0;
    const dirent* entry = readdir(handle.get());
    if (entry == nullptr) {
      if (errno != 0) listing.failure = Reason(errno);
      return listing;
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    listing.entries.push_back({name, name[0] == '.'});
  }
}

std::string CurrentDirectory() {
  // getcwd(nullptr, 0) allocating the buffer is an extension; a buffer that
  // grows until the path fits is POSIX.
  for (std::string buffer(256, '\0');; buffer.resize(buffer.size() * 2)) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.c_str();
    if (errno != ERANGE) return ".";
  }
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
