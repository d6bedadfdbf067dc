// SPDX-License-Identifier: MIT

#include "store/backup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string_view>

#include "store/file_digest.h"
#include "store/path_names.h"

namespace sgedit {
namespace {

constexpr size_t kStampSize = 15;  // YYYYMMDD-HHMMSS
constexpr size_t kDigestDigits = 16;
constexpr std::string_view kPartial = ".partial";
// No saved game is backed up this often: a name with a larger number was
// made by hand or damaged, and counts as no copy (its number would make the
// next one wrap round to 0).
constexpr uint64_t kLargestSequence = uint64_t{1} << 48;

bool IsStamp(std::string_view text) {
  if (text.size() != kStampSize || text[8] != '-') return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (i != 8 && std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
  }
  return true;
}

// NAME.STAMP.SEQ.DIGEST, read back; nothing for any other name.
std::optional<BackupCopy> ParseCopyName(const std::string& entry, const std::string& name) {
  if (entry.size() <= name.size() + 1 || entry.compare(0, name.size(), name) != 0 ||
      entry[name.size()] != '.') {
    return std::nullopt;
  }
  const std::string_view rest = std::string_view(entry).substr(name.size() + 1);
  const size_t seq_end = rest.rfind('.');
  if (rest.size() < kStampSize + 1 || rest[kStampSize] != '.' || seq_end <= kStampSize + 1 ||
      !IsStamp(rest.substr(0, kStampSize)) || rest.size() - seq_end - 1 != kDigestDigits) {
    return std::nullopt;
  }
  BackupCopy copy;
  copy.name = entry;
  copy.stamp = rest.substr(0, kStampSize);
  const std::string_view seq = rest.substr(kStampSize + 1, seq_end - kStampSize - 1);
  const std::string_view digest = rest.substr(seq_end + 1);
  if (std::from_chars(seq.data(), seq.data() + seq.size(), copy.sequence).ptr !=
          seq.data() + seq.size() ||
      std::from_chars(digest.data(), digest.data() + digest.size(), copy.digest, 16).ptr !=
          digest.data() + digest.size() ||
      copy.sequence > kLargestSequence) {
    return std::nullopt;
  }
  return copy;
}

// Removes a .partial copy whose writer's lock is gone with it; one that
// another sgedit still writes stays.
void RemoveIfNobodyWrites(FileIo& io, const std::string& path) {
  platform::File partial;
  bool locked = false;
  if (io.OpenOwnFile(path, platform::Access::kReadWrite, partial) || io.TryLock(partial, locked) ||
      !locked) {
    return;
  }
  io.Close(partial);
  io.RemoveFile(path);
}

bool IsPartialOf(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() + kPartial.size() && entry.starts_with(name + ".") &&
         entry.ends_with(kPartial);
}

// The copies of the saved game named name among a listing of folder, newest
// first.
std::vector<BackupCopy> CopiesAmong(const std::vector<platform::DirectoryEntry>& entries,
                                    const std::string& folder, const std::string& name) {
  std::vector<BackupCopy> copies;
  for (const auto& entry : entries) {
    if (auto copy = ParseCopyName(entry.name, name)) {
      copy->path = folder + platform::kPathSeparator + entry.name;
      copies.push_back(std::move(*copy));
    }
  }
  std::sort(copies.begin(), copies.end(), [](const BackupCopy& a, const BackupCopy& b) {
    return a.sequence != b.sequence ? a.sequence > b.sequence : a.name > b.name;
  });
  return copies;
}

}  // namespace

void PruneBackups(FileIo& io, const std::string& folder, const std::string& name,
                  const std::string& kept) {
  const std::vector<platform::DirectoryEntry> entries = io.ListDirectory(folder);
  const std::vector<BackupCopy> copies = CopiesAmong(entries, folder, name);
  for (size_t i = kKeptBackups; i < copies.size(); ++i) {
    if (copies[i].path != kept) io.RemoveFile(copies[i].path);
  }
  for (const auto& entry : entries) {
    if (IsPartialOf(entry.name, name)) {
      RemoveIfNobodyWrites(io, folder + platform::kPathSeparator + entry.name);
    }
  }
}

namespace {

constexpr char kOwnerRecord[] = ".directory";

platform::Failure ReadOwner(FileIo& io, const std::string& path, std::string& owner) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadOnly, file)) return failure;
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the folder's record";
  owner.assign(static_cast<size_t>(std::min<int64_t>(status->length, 1 << 16)), '\0');
  auto failure = io.ReadFully(file, owner.data(), owner.size(), 0);
  io.Close(file);
  return failure;
}

platform::Failure WriteOwner(FileIo& io, const std::string& folder, const std::string& path,
                             const std::string& owner) {
  platform::File file;
  if (auto failure = io.CreateNew(path, platform::NewFileAccess::kUserOnly, file)) return failure;
  auto failure = io.WriteFully(file, owner.data(), owner.size(), 0);
  if (!failure) failure = io.Flush(file);
  io.Close(file);
  if (!failure) failure = io.FlushDirectory(folder);
  return failure;
}

}  // namespace

BackupFolderUse UseBackupFolder(FileIo& io, const StateDirectory& state,
                                const std::string& save_game_path, bool make) {
  BackupFolderUse use{state.BackupFolder(io, save_game_path), std::nullopt};
  const std::string owner = DirectoryOf(io.AbsolutePath(save_game_path));
  const std::string earlier = state.ShortHashBackupFolder(io, save_game_path);
  if (!io.StatusOfPath(use.folder) && io.StatusOfPath(earlier)) {
    use.problem = state.Check(io, earlier);
    if (use.problem) return use;
    if (auto failure = io.RenameFile(earlier, use.folder)) {
      use.problem = DirectoryProblem{earlier, *failure};
      return use;
    }
    io.FlushDirectory(state.BackupDir());
  }
  use.problem = make ? state.Prepare(io, use.folder) : state.Check(io, use.folder);
  if (use.problem || !io.StatusOfPath(use.folder)) return use;
  const std::string record = use.folder + platform::kPathSeparator + kOwnerRecord;
  if (io.StatusOfPath(record)) {
    std::string recorded;
    if (auto failure = ReadOwner(io, record, recorded)) {
      use.problem = DirectoryProblem{use.folder, *failure};
    } else if (recorded != owner) {
      use.problem =
          DirectoryProblem{use.folder, "It holds the backups of another directory, " + recorded};
    }
  } else if (make) {
    if (auto failure = WriteOwner(io, use.folder, record, owner)) {
      use.problem = DirectoryProblem{use.folder, *failure};
    }
  }
  return use;
}

std::vector<BackupCopy> ListBackups(FileIo& io, const std::string& folder,
                                    const std::string& file_name) {
  return CopiesAmong(io.ListDirectory(folder), folder, file_name);
}

std::string BackupStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", std::localtime(&now));
  return text.data();
}

platform::Failure BackUpSaveGame(SaveGame& save_game, const std::string& folder,
                                 const std::string& stamp, BackupCopy& made) {
  FileIo& io = save_game.Io();
  const std::string name = FileNameOf(save_game.Path());
  const std::vector<BackupCopy> earlier = ListBackups(io, folder, name);
  const uint64_t sequence = earlier.empty() ? 1 : earlier.front().sequence + 1;
  const std::string stem =
      folder + platform::kPathSeparator + name + "." + stamp + "." + std::to_string(sequence);
  // Written under another name first, so that a copy cut short never looks
  // like a backup.
  const std::string partial = stem + std::string(kPartial);
  platform::File copy;
  if (io.CreateNew(partial, platform::NewFileAccess::kUserOnly, copy)) {
    // One left by a backup cut short in this same second, with this number.
    RemoveIfNobodyWrites(io, partial);
    if (auto failure = io.CreateNew(partial, platform::NewFileAccess::kUserOnly, copy)) {
      return failure;
    }
  }
  bool locked = false;
  if (auto failure = io.TryLock(copy, locked)) return failure;
  uint64_t digest = 0;
  if (auto failure =
          CopyWithDigest(io, save_game.File(), save_game.SaveGameLength(), copy, digest)) {
    io.Close(copy);
    io.RemoveFile(partial);
    return failure;
  }
  const std::string target = stem + "." + HexDigits(digest, kDigestDigits);
  if (auto failure = io.RenameFile(partial, target)) {
    io.Close(copy);
    io.RemoveFile(partial);
    return failure;
  }
  io.Close(copy);
  if (auto failure = io.FlushDirectory(folder)) return failure;
  const auto status = io.StatusOfPath(target);
  if (!status || !status->regular || status->length != save_game.SaveGameLength()) {
    return "The copy is not in the backups after it was written";
  }
  made = *ParseCopyName(FileNameOf(target), name);
  made.path = target;
  PruneBackups(io, folder, name, target);
  return std::nullopt;
}

}  // namespace sgedit
