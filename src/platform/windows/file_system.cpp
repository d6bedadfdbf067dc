// SPDX-License-Identifier: MIT
// The file system over the Win32 wide API. Paths arrive as UTF-8 and are
// handed to Windows as UTF-16, so every name the system can hold can be
// opened by its real name.
#include "platform/file_system.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "platform/windows/wide_text.h"

namespace sgedit::platform {

const char kPathSeparator = '\\';

namespace {

using windows::SystemMessage;
using windows::ToUtf8;
using windows::ToWide;

// Other programs (the game, a backup tool, an editor) may go on reading,
// writing, renaming and deleting a file while sgedit has it open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile take a DWORD count; one call moves at most this.
constexpr size_t kLargestCall = 1u << 30;

// 100 ns ticks from 1601-01-01 to 1970-01-01.
constexpr int64_t kTicksBeforeUnixEpoch = 116444736000000000;

HANDLE HandleOf(const File& file) { return reinterpret_cast<HANDLE>(file.Handle()); }

// What keeps sgedit out of a saved game that another program holds open
// without sharing it, or from replacing one that is open at all: the game
// (which may hold its saved game open while it runs), or another sgedit
// with the file open in its editor.
constexpr char kOpenElsewhere[] = "The file is open in another program: the game or another sgedit";

Failure FailureOf(DWORD error) {
  if (error == ERROR_SHARING_VIOLATION) return kOpenElsewhere;
  return SystemMessage(error);
}

Failure LastFailure() { return FailureOf(GetLastError()); }

// Whether another open of the file keeps out an open that shares nothing.
bool OpenElsewhere(const std::wstring& path) {
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(handle);
  return false;
}

Failure NotRegular() { return "Not a regular file"; }

Failure InvalidName() { return SystemMessage(ERROR_NO_UNICODE_TRANSLATION); }

int64_t NanosecondsSinceUnixEpoch(int64_t ticks) { return (ticks - kTicksBeforeUnixEpoch) * 100; }

int64_t Ticks(const FILETIME& time) {
  return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) |
                              time.dwLowDateTime);
}

bool IsDiskFile(HANDLE handle, DWORD attributes) {
  return GetFileType(handle) == FILE_TYPE_DISK && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

OVERLAPPED At(int64_t offset) {
  OVERLAPPED overlapped = {};
  overlapped.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset));
  overlapped.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return overlapped;
}

DWORD CallSize(size_t size) { return static_cast<DWORD>(std::min(size, kLargestCall)); }

// dir with the separator that a name is appended after.
std::wstring WithSeparator(std::wstring dir) {
  if (dir.empty()) return dir;
  if (dir.back() != L'\\' && dir.back() != L'/' && dir.back() != L':') dir.push_back(L'\\');
  return dir;
}

// What GetFullPathNameW makes of path; nothing when it fails.
std::optional<std::wstring> FullPathName(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return std::nullopt;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return std::nullopt;
  full.resize(length);
  return full;
}

// The directory at dir as the system names it once its links are followed,
// each name in the case it has on disk ("\\?\" taken off); nothing when it
// cannot be opened.
std::optional<std::wstring> FinalDirectoryName(const std::wstring& dir) {
  const HANDLE handle = CreateFileW(dir.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, kFlags);
  std::wstring final(needed, L'\0');
  const DWORD length =
      needed == 0 ? 0 : GetFinalPathNameByHandleW(handle, final.data(), needed, kFlags);
  CloseHandle(handle);
  if (length == 0 || length >= final.size()) return std::nullopt;
  final.resize(length);
  constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
  constexpr std::wstring_view kLocal = L"\\\\?\\";
  if (final.starts_with(kUnc)) return L"\\" + final.substr(kUnc.size() - 1);
  if (final.starts_with(kLocal)) return final.substr(kLocal.size());
  return final;
}

}  // namespace

void File::Close() {
  if (!IsOpen()) return;
  CloseHandle(reinterpret_cast<HANDLE>(Release()));
}

Failure OpenExisting(const std::string& path, Access access, File& file) {
  file.Close();
  const std::optional<std::wstring> wide = ToWide(path);
  if (!wide.has_value()) return InvalidName();
  // A directory cannot be opened as a file at all (the call would fail with
  // "Access is denied"), so it is told apart first.
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return LastFailure();
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return NotRegular();
  const DWORD rights = access == Access::kReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE handle = CreateFileW(wide->c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastFailure();
  File opened(reinterpret_cast<intptr_t>(handle));
  // Pipes, consoles and devices open like files; only disk files are taken.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info) || !IsDiskFile(handle, info.dwFileAttributes)) {
    return NotRegular();
  }
  file = std::move(opened);
  return std::nullopt;
}

Failure CopyAccessRights(const std::string&, const File&) { return std::nullopt; }

Failure FollowLinks(const std::string& path, std::string& target) {
  target = path;
  return std::nullopt;
}

Failure TryLock(const File& file, bool& locked) {
  OVERLAPPED whole = At(0);
  locked = LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                      MAXDWORD, MAXDWORD, &whole) != 0;
  if (locked || GetLastError() == ERROR_LOCK_VIOLATION || GetLastError() == ERROR_IO_PENDING) {
    return std::nullopt;
  }
  return LastFailure();
}

void Unlock(const File& file) {
  OVERLAPPED whole = At(0);
  UnlockFileEx(HandleOf(file), 0, MAXDWORD, MAXDWORD, &whole);
}

Failure CutTo(const File& file, int64_t length) {
  FILE_END_OF_FILE_INFO end = {};
  end.EndOfFile.QuadPart = length;
  if (SetFileInformationByHandle(HandleOf(file), FileEndOfFileInfo, &end, sizeof end) == 0) {
    return LastFailure();
  }
  return std::nullopt;
}

Failure CreateNew(const std::string& path, File& file) {
  file.Close();
  const std::optional<std::wstring> wide = ToWide(path);
  if (!wide.has_value()) return InvalidName();
  // The file takes the permissions of its directory; under %LOCALAPPDATA%
  // that is the user's own profile.
  const HANDLE handle = CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return LastFailure();
  file = File(reinterpret_cast<intptr_t>(handle));
  return std::nullopt;
}

IoResult ReadAt(const File& file, void* buffer, size_t size, int64_t offset) {
  if (offset < 0) return {0, SystemMessage(ERROR_NEGATIVE_SEEK)};
  OVERLAPPED at = At(offset);
  DWORD done = 0;
  if (ReadFile(HandleOf(file), buffer, CallSize(size), &done, &at)) return {done, std::nullopt};
  const DWORD error = GetLastError();
  // A read that starts at or past the end fails with this instead of
  // reading nothing.
  if (error == ERROR_HANDLE_EOF) return {0, std::nullopt};
  return {0, SystemMessage(error)};
}

IoResult WriteAt(const File& file, const void* buffer, size_t size, int64_t offset) {
  if (offset < 0) return {0, SystemMessage(ERROR_NEGATIVE_SEEK)};
  OVERLAPPED at = At(offset);
  DWORD done = 0;
  if (WriteFile(HandleOf(file), buffer, CallSize(size), &done, &at)) return {done, std::nullopt};
  return {0, LastFailure()};
}

Failure Flush(const File& file) {
  if (FlushFileBuffers(HandleOf(file))) return std::nullopt;
  return LastFailure();
}

std::optional<FileStatus> StatusOf(const File& file) {
  const HANDLE handle = HandleOf(file);
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  FileStatus status;
  status.device = info.dwVolumeSerialNumber;
  status.file_id = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  status.length =
      static_cast<int64_t>((static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
  status.modified_ns = NanosecondsSinceUnixEpoch(Ticks(info.ftLastWriteTime));
  // The change time is NTFS's; FAT has none (0), so there it is the last
  // write.
  FILE_BASIC_INFO basic;
  const bool have_change_time =
      GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) &&
      basic.ChangeTime.QuadPart != 0;
  status.changed_ns =
      have_change_time ? NanosecondsSinceUnixEpoch(basic.ChangeTime.QuadPart) : status.modified_ns;
  // The creation time is left out (born_ns stays 0): any program may set it,
  // copies keep it, and Wine reports the last change of the file's status
  // in its place, so it would tell one file apart from itself.
  status.regular = IsDiskFile(handle, info.dwFileAttributes);
  status.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // A deleted file that is still open keeps its name until the last handle
  // is closed, marked as pending deletion.
  FILE_STANDARD_INFO standard;
  const bool delete_pending =
      GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard) &&
      standard.DeletePending;
  status.linked = info.nNumberOfLinks > 0 && !delete_pending;
  status.names = info.nNumberOfLinks;
  return status;
}

std::optional<FileStatus> StatusOfPath(const std::string& path) {
  const std::optional<std::wstring> wide = ToWide(path);
  if (!wide.has_value()) return std::nullopt;
  // No access rights but the attributes; backup semantics let directories
  // open too.
  const HANDLE handle = CreateFileW(wide->c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const File file(reinterpret_cast<intptr_t>(handle));
  return StatusOf(file);
}

Failure RemoveFile(const std::string& path) {
  const std::optional<std::wstring> wide = ToWide(path);
  if (!wide.has_value()) return InvalidName();
  if (DeleteFileW(wide->c_str())) return std::nullopt;
  return LastFailure();
}

Failure RenameFile(const std::string& from, const std::string& to) {
  const std::optional<std::wstring> wide_from = ToWide(from);
  const std::optional<std::wstring> wide_to = ToWide(to);
  if (!wide_from.has_value() || !wide_to.has_value()) return InvalidName();
  // Write-through: the rename is on the disk when the call returns, which is
  // what FlushDirectory does elsewhere.
  if (MoveFileExW(wide_from->c_str(), wide_to->c_str(),
                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return std::nullopt;
  }
  // A file open elsewhere is not replaced even when that open shares its
  // deletion (as sgedit's own opens do); the system then only says "Access
  // denied".
  const DWORD error = GetLastError();
  if (error == ERROR_ACCESS_DENIED && OpenElsewhere(*wide_to)) return kOpenElsewhere;
  return FailureOf(error);
}

Failure FlushDirectory(const std::string&) { return std::nullopt; }

Failure MakeDirectories(const std::string& dir) {
  const std::optional<std::wstring> wide = ToWide(dir);
  if (!wide.has_value()) return InvalidName();
  // Every leading part is tried; those that exist, and those that cannot be
  // directories ("C:", "\\server\share"), fail harmlessly, and the last
  // call tells whether the whole path is there.
  for (size_t end = wide->find_first_of(L"\\/", 1); end != std::wstring::npos;
       end = wide->find_first_of(L"\\/", end + 1)) {
    CreateDirectoryW(wide->substr(0, end).c_str(), nullptr);
  }
  if (CreateDirectoryW(wide->c_str(), nullptr)) return std::nullopt;
  const DWORD error = GetLastError();
  const DWORD attributes = GetFileAttributesW(wide->c_str());
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return SystemMessage(error);
}

Failure CheckAncestorDirectory(const std::string&) { return std::nullopt; }

DirectoryListing ReadDirectory(const std::string& dir) {
  DirectoryListing listing;
  const std::optional<std::wstring> wide = ToWide(dir.empty() ? "." : dir);
  if (!wide.has_value()) {
    listing.failure = InvalidName();
    return listing;
  }
  WIN32_FIND_DATAW found;
  const HANDLE search = FindFirstFileW((WithSeparator(*wide) + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // No directory there at all, or a file in its place, is not a failure
    // (Wine calls the second an invalid name).
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND &&
        error != ERROR_DIRECTORY && error != ERROR_INVALID_NAME) {
      listing.failure = SystemMessage(error);
    }
    return listing;
  }
  do {
    const std::wstring_view name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    DirectoryEntry entry;
    entry.name = ToUtf8(name);
    entry.hidden = name.front() == L'.' ||
                   (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
    listing.entries.push_back(std::move(entry));
  } while (FindNextFileW(search, &found));
  if (GetLastError() != ERROR_NO_MORE_FILES) listing.failure = LastFailure();
  FindClose(search);
  return listing;
}

std::string CurrentDirectory() {
  const DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed == 0) return std::string();
  std::wstring wide(needed, L'\0');
  const DWORD length = GetCurrentDirectoryW(needed, wide.data());
  wide.resize(length < needed ? length : 0);
  return ToUtf8(wide);
}

// Windows takes a name in any case for the same file, so the path is made of
// the names as the disk has them: however it was typed, one saved game has
// one path (its history and backups are found by it).
std::string AbsolutePath(const std::string& path) {
  const std::optional<std::wstring> wide = ToWide(path);
  const std::optional<std::wstring> full = wide ? FullPathName(*wide) : std::nullopt;
  if (!full) return path;
  const size_t separator = full->find_last_of(L"\\/");
  if (separator == std::wstring::npos || separator + 1 == full->size()) return ToUtf8(*full);
  const std::optional<std::wstring> dir = FinalDirectoryName(full->substr(0, separator + 1));
  if (!dir) return ToUtf8(*full);
  std::wstring name = full->substr(separator + 1);
  WIN32_FIND_DATAW found;
  const HANDLE search = name.find_first_of(L"*?") == std::wstring::npos
                            ? FindFirstFileW(full->c_str(), &found)
                            : INVALID_HANDLE_VALUE;
  if (search != INVALID_HANDLE_VALUE) {
    name = found.cFileName;
    FindClose(search);
  }
  return ToUtf8(WithSeparator(*dir) + name);
}

Failure ResolveDirectory(const std::string& dir, std::string& resolved) {
  const std::optional<std::wstring> wide = ToWide(dir);
  if (!wide.has_value()) return InvalidName();
  std::optional<std::wstring> full = FullPathName(*wide);
  if (!full) return LastFailure();
  // The current directory ends in a separator only at a drive's root ("C:\").
  if (full->size() > 1 && (full->back() == L'\\' || full->back() == L'/') &&
      (*full)[full->size() - 2] != L':') {
    full->pop_back();
  }
  resolved = ToUtf8(*full);
  return std::nullopt;
}

std::optional<std::string> StateDirectory() {
  const DWORD needed = GetEnvironmentVariableW(L"LOCALAPPDATA", nullptr, 0);
  if (needed <= 1) return std::nullopt;
  std::wstring wide(needed, L'\0');
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", wide.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  wide.resize(length);
  return ToUtf8(WithSeparator(wide) + L"sgedit");
}

}  // namespace sgedit::platform
