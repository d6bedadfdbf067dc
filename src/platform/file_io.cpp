// SPDX-License-Identifier: MIT

#include "platform/file_io.h"

#include <cstring>

namespace sgedit {

platform::Failure FileIo::OpenExisting(const std::string& path, platform::Access access,
                                       platform::File& file) {
  return platform::OpenExisting(path, access, file);
}

platform::Failure FileIo::CreateNew(const std::string& path, platform::File& file) {
  return platform::CreateNew(path, file);
}

void FileIo::Close(platform::File& file) { file.Close(); }

platform::IoResult FileIo::ReadAt(const platform::File& file, void* buffer, size_t size,
                                  int64_t offset) {
  return platform::ReadAt(file, buffer, size, offset);
}

platform::IoResult FileIo::WriteAt(const platform::File& file, const void* buffer, size_t size,
                                   int64_t offset) {
  return platform::WriteAt(file, buffer, size, offset);
}

platform::Failure FileIo::MapForReading(const platform::File& file, int64_t file_length,
                                        int64_t offset, size_t size,
                                        platform::MappedBytes& mapped) {
  return platform::MapForReading(file, file_length, offset, size, mapped);
}

platform::Failure FileIo::Flush(const platform::File& file) { return platform::Flush(file); }

platform::Failure FileIo::CopyAccessRights(const std::string& path, const platform::File& file) {
  return platform::CopyAccessRights(path, file);
}

platform::Failure FileIo::TryLock(const platform::File& file, bool& locked) {
  return platform::TryLock(file, locked);
}

void FileIo::Unlock(const platform::File& file) { platform::Unlock(file); }

platform::Failure FileIo::CutTo(const platform::File& file, int64_t length) {
  return platform::CutTo(file, length);
}

std::optional<platform::FileStatus> FileIo::StatusOf(const platform::File& file) {
  return platform::StatusOf(file);
}

std::optional<platform::FileStatus> FileIo::StatusOfPath(const std::string& path) {
  return platform::StatusOfPath(path);
}

platform::Failure FileIo::RemoveFile(const std::string& path) { return platform::RemoveFile(path); }

platform::Failure FileIo::RenameFile(const std::string& from, const std::string& to) {
  return platform::RenameFile(from, to);
}

platform::Failure FileIo::CheckAncestorDirectory(const std::string& dir) {
  return platform::CheckAncestorDirectory(dir);
}

platform::Failure FileIo::MakeDirectories(const std::string& dir) {
  return platform::MakeDirectories(dir);
}

platform::Failure FileIo::FlushDirectory(const std::string& dir) {
  return platform::FlushDirectory(dir);
}

platform::DirectoryListing FileIo::ReadDirectory(const std::string& dir) {
  return platform::ReadDirectory(dir);
}

std::string FileIo::CurrentDirectory() { return platform::CurrentDirectory(); }

std::string FileIo::AbsolutePath(const std::string& path) { return platform::AbsolutePath(path); }

platform::Failure FileIo::ResolveDirectory(const std::string& dir, std::string& resolved) {
  return platform::ResolveDirectory(dir, resolved);
}

platform::Failure FileIo::FollowLinks(const std::string& path, std::string& target) {
  return platform::FollowLinks(path, target);
}

platform::Failure FileIo::OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                      platform::File& file) {
  return platform::OpenOwnFile(path, access, file);
}

platform::Failure FileIo::CreateOwnFile(const platform::OwnPath& path, platform::File& file) {
  return platform::CreateOwnFile(path, file);
}

platform::Failure FileIo::RemoveOwnFile(const platform::OwnPath& path) {
  return platform::RemoveOwnFile(path);
}

platform::Failure FileIo::RenameOwnFile(const platform::OwnPath& from,
                                        const platform::OwnPath& to) {
  return platform::RenameOwnFile(from, to);
}

std::optional<platform::FileStatus> FileIo::StatusOfOwn(const platform::OwnPath& path) {
  return platform::StatusOfOwn(path);
}

platform::Failure FileIo::CheckOwnDirectory(const platform::OwnPath& dir, bool& there) {
  return platform::CheckOwnDirectory(dir, there);
}

platform::Failure FileIo::MakeOwnDirectory(const platform::OwnPath& dir, bool& created) {
  return platform::MakeOwnDirectory(dir, created);
}

platform::Failure FileIo::FlushOwnDirectory(const platform::OwnPath& dir) {
  return platform::FlushOwnDirectory(dir);
}

platform::DirectoryListing FileIo::ReadOwnDirectory(const platform::OwnPath& dir) {
  return platform::ReadOwnDirectory(dir);
}

platform::Failure FileIo::ReadFully(const platform::File& file, void* buffer, size_t size,
                                    int64_t offset, size_t* filled) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  platform::Failure failure;
  while (done < size) {
    const platform::IoResult got =
        ReadAt(file, bytes + done, size - done, offset + static_cast<int64_t>(done));
    if (got.failure) {
      failure = got.failure;
      break;
    }
    if (got.done == 0) break;
    done += got.done;
  }
  // An empty buffer may have no storage at all (a journal that a power cut
  // left empty is read into one), and memset wants some even for no bytes.
  if (done < size) std::memset(bytes + done, 0, size - done);
  if (filled != nullptr) *filled = done;
  return failure;
}

platform::Failure FileIo::WriteFully(const platform::File& file, const void* buffer, size_t size,
                                     int64_t offset) {
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  size_t done = 0;
  while (done < size) {
    const platform::IoResult put =
        WriteAt(file, bytes + done, size - done, offset + static_cast<int64_t>(done));
    if (put.failure) return put.failure;
    if (put.done == 0) return "Nothing was written";
    done += put.done;
  }
  return std::nullopt;
}

FileIo& SystemFileIo() {
  static FileIo io;
  return io;
}

}  // namespace sgedit
