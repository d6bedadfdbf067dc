// SPDX-License-Identifier: MIT
// What the POSIX file system's two halves share: the calls by path
// (file_system.cpp) and those that walk down sgedit's own directories
// (own_files.cpp).
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <string>

#include "platform/file_system.h"

namespace sgedit::platform::posix {

std::string Reason(int error);
int Descriptor(const File& file);
int AccessFlags(Access access);
// What fstatat(dir_fd, path, flags) says, with the creation time where the
// system has statx (Linux) and the file system keeps one (else 0).
std::optional<FileStatus> StatusAt(int dir_fd, const char* path, int flags);
// Opens path, relative to dir_fd, with flags as OpenExisting does: a FIFO or
// a device neither blocks the open nor is taken.
Failure OpenRegular(int dir_fd, const std::string& path, int flags, File& file);
// Reads the open directory's entries into listing, and closes it.
void ListEntries(DIR* dir, DirectoryListing& listing);

}  // namespace sgedit::platform::posix
