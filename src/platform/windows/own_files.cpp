// SPDX-License-Identifier: MIT
// sgedit's own files on Windows. Every directory from the state directory
// down to the one a call acts in is opened first, checked to be a real
// directory and no reparse point, and held open without sharing delete
// access while the call runs: then none of them can be renamed, removed or
// replaced by a link meanwhile, so the path the call is given leads where
// the checks looked.
#include <windows.h>

#include <vector>

#include "platform/file_system.h"
#include "platform/windows/wide_text.h"

namespace sgedit::platform {

using windows::SystemMessage;
using windows::ToWide;

// Named, not anonymous: a unity build puts this file beside the calls by
// path, whose helpers have names of their own.
namespace walk {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool IsMissing(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The directories on the way, held open; error is the system's when one
// could not be opened (0 when one was there but unfit).
struct HeldWay {
  std::vector<File> held;
  DWORD error = 0;
  Failure failure;
};

// Opens and holds root and the first `levels` names below it.
HeldWay Hold(const OwnPath& path, size_t levels) {
  HeldWay way;
  OwnPath level{path.root, {}};
  for (size_t i = 0;; ++i) {
    const std::string shown = level.Full();
    const std::optional<std::wstring> wide = ToWide(shown);
    if (!wide.has_value()) {
      way.error = ERROR_NO_UNICODE_TRANSLATION;
      way.failure = SystemMessage(way.error);
      return way;
    }
    // Listing access, so that the sharing mode binds those who come later;
    // the reparse point itself, never what it leads to.
    const HANDLE handle =
        CreateFileW(wide->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      way.error = GetLastError();
      way.failure = shown + ": " + SystemMessage(way.error);
      return way;
    }
    File opened(reinterpret_cast<intptr_t>(handle));
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
      way.error = GetLastError();
      way.failure = shown + ": " + SystemMessage(way.error);
      return way;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      way.failure = shown + " is a link (a reparse point)";
      return way;
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      way.failure = shown + " is not a directory";
      return way;
    }
    way.held.push_back(std::move(opened));
    if (i == levels) return way;
    level = level.Below(path.names[i]);
  }
}

// Holds the directories down to the one that holds path's last name.
HeldWay HoldParent(const OwnPath& path) {
  if (path.names.empty()) return {};  // the state directory's parents are the profile's
  return Hold(path, path.names.size() - 1);
}

HeldWay HoldAll(const OwnPath& dir) { return Hold(dir, dir.names.size()); }

Failure InvalidName() { return SystemMessage(ERROR_NO_UNICODE_TRANSLATION); }

}  // namespace walk

Failure OpenOwnFile(const OwnPath& path, Access access, File& file) {
  file.Close();
  const walk::HeldWay way = walk::HoldParent(path);
  if (way.failure) return way.failure;
  const std::optional<std::wstring> wide = ToWide(path.Full());
  if (!wide.has_value()) return walk::InvalidName();
  const DWORD rights = access == Access::kReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  // The reparse point itself is opened, never what it points to, and then
  // refused.
  const HANDLE handle = CreateFileW(wide->c_str(), rights, walk::kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return SystemMessage(GetLastError());
  File opened(reinterpret_cast<intptr_t>(handle));
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return SystemMessage(GetLastError());
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "A link, not a file";
  if (GetFileType(handle) != FILE_TYPE_DISK ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return "Not a regular file";
  }
  file = std::move(opened);
  return std::nullopt;
}

Failure CreateOwnFile(const OwnPath& path, File& file) {
  const walk::HeldWay way = walk::HoldParent(path);
  if (way.failure) return way.failure;
  // Under %LOCALAPPDATA% a new file takes the user's own profile's access.
  return CreateNew(path.Full(), file);
}

Failure RemoveOwnFile(const OwnPath& path) {
  const walk::HeldWay way = walk::HoldParent(path);
  if (way.failure) return way.failure;
  return RemoveFile(path.Full());
}

Failure RenameOwnFile(const OwnPath& from, const OwnPath& to) {
  const walk::HeldWay source = walk::HoldParent(from);
  if (source.failure) return source.failure;
  const walk::HeldWay target = walk::HoldParent(to);
  if (target.failure) return target.failure;
  const std::optional<std::wstring> wide_from = ToWide(from.Full());
  const std::optional<std::wstring> wide_to = ToWide(to.Full());
  if (!wide_from.has_value() || !wide_to.has_value()) return walk::InvalidName();
  // Without MOVEFILE_REPLACE_EXISTING: a name taken fails. Write-through,
  // as RenameFile.
  if (MoveFileExW(wide_from->c_str(), wide_to->c_str(), MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  return SystemMessage(GetLastError());
}

std::optional<FileStatus> StatusOfOwn(const OwnPath& path) {
  const walk::HeldWay way = walk::HoldParent(path);
  if (way.failure) return std::nullopt;
  const std::optional<std::wstring> wide = ToWide(path.Full());
  if (!wide.has_value()) return std::nullopt;
  const HANDLE handle =
      CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, walk::kShareAll, nullptr, OPEN_EXISTING,
                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const File file(reinterpret_cast<intptr_t>(handle));
  std::optional<FileStatus> status = StatusOf(file);
  BY_HANDLE_FILE_INFORMATION info;
  if (status && GetFileInformationByHandle(handle, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    status->regular = status->directory = false;
  }
  return status;
}

Failure CheckOwnDirectory(const OwnPath& dir, bool& there) {
  there = false;
  const walk::HeldWay way = walk::HoldParent(dir);
  if (way.failure) {
    if (walk::IsMissing(way.error)) return std::nullopt;
    return "cannot be looked at: " + *way.failure;
  }
  const std::optional<std::wstring> wide = ToWide(dir.Full());
  if (!wide.has_value()) return walk::InvalidName();
  // Who may write it is the profile directory's access list, which the
  // directory inherits; what is checked here is that it is no link.
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (walk::IsMissing(error)) return std::nullopt;
    return "cannot be looked at: " + SystemMessage(error);
  }
  there = true;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return "is a link (a reparse point)";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return "is not a directory";
  return std::nullopt;
}

Failure MakeOwnDirectory(const OwnPath& dir, bool& created) {
  created = false;
  const walk::HeldWay way = walk::HoldParent(dir);
  if (way.failure) return way.failure;
  const std::optional<std::wstring> wide = ToWide(dir.Full());
  if (!wide.has_value()) return walk::InvalidName();
  created = CreateDirectoryW(wide->c_str(), nullptr) != 0;
  if (!created && GetLastError() != ERROR_ALREADY_EXISTS) return SystemMessage(GetLastError());
  return std::nullopt;
}

// Renames are written through (RenameFile), so there is nothing to flush;
// the walk still refuses a directory that is no longer the checked one.
Failure FlushOwnDirectory(const OwnPath& dir) { return walk::HoldAll(dir).failure; }

DirectoryListing ReadOwnDirectory(const OwnPath& dir) {
  const walk::HeldWay way = walk::HoldAll(dir);
  if (way.failure) {
    DirectoryListing listing;
    if (!walk::IsMissing(way.error)) listing.failure = way.failure;
    return listing;
  }
  return ReadDirectory(dir.Full());
}

}  // namespace sgedit::platform
