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
void RemoveIfNobodyWrites(FileIo& io, const platform::OwnPath& path) {
  platform::File partial;
  bool locked = false;
  if (io.OpenOwnFile(path, platform::Access::kReadWrite, partial) || io.TryLock(partial, locked) ||
      !locked) {
    return;
  }
  io.Close(partial);
  io.RemoveOwnFile(path);
}

bool IsPartialOf(const std::string& entry, const std::string& name) {
  return entry.size() > name.size() + kPartial.size() && entry.starts_with(name + ".") &&
         entry.ends_with(kPartial);
}

// The copies of the saved game named name among a listing of folder, newest
// first.
std::vector<BackupCopy> CopiesAmong(const std::vector<platform::DirectoryEntry>& entries,
                                    const platform::OwnPath& folder, const std::string& name) {
  std::vector<BackupCopy> copies;
  for (const auto& entry : entries) {
    if (auto copy = ParseCopyName(entry.name, name)) {
      copy->path = folder.Below(entry.name);
      copies.push_back(std::move(*copy));
    }
  }
  std::sort(copies.begin(), copies.end(), [](const BackupCopy& a, const BackupCopy& b) {
    return a.sequence != b.sequence ? a.sequence > b.sequence : a.name > b.name;
  });
  return copies;
}

}  // namespace

void PruneBackups(FileIo& io, const platform::OwnPath& folder, const std::string& name,
                  const std::optional<platform::OwnPath>& kept) {
  const std::vector<platform::DirectoryEntry> entries = io.ListOwnDirectory(folder);
  const std::vector<BackupCopy> copies = CopiesAmong(entries, folder, name);
  for (size_t i = kKeptBackups; i < copies.size(); ++i) {
    if (copies[i].path != kept) io.RemoveOwnFile(copies[i].path);
  }
  for (const auto& entry : entries) {
    if (IsPartialOf(entry.name, name)) RemoveIfNobodyWrites(io, folder.Below(entry.name));
  }
}

namespace {

constexpr char kOwnerRecord[] = ".directory";

platform::Failure ReadOwner(FileIo& io, const platform::OwnPath& path, std::string& owner) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadOnly, file)) return failure;
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the folder's record";
  owner.assign(static_cast<size_t>(std::min<int64_t>(status->length, 1 << 16)), '\0');
  auto failure = io.ReadFully(file, owner.data(), owner.size(), 0);
  io.Close(file);
  return failure;
}

platform::Failure WriteOwner(FileIo& io, const platform::OwnPath& folder,
                             const std::string& owner) {
  platform::File file;
  if (auto failure = io.CreateOwnFile(folder.Below(kOwnerRecord), file)) return failure;
  auto failure = io.WriteFully(file, owner.data(), owner.size(), 0);
  if (!failure) failure = io.Flush(file);
  io.Close(file);
  if (!failure) failure = io.FlushOwnDirectory(folder);
  return failure;
}

}  // namespace

BackupFolderUse UseBackupFolder(FileIo& io, const StateDirectory& state,
                                const std::string& save_game_path, bool make) {
  BackupFolderUse use{state.BackupFolder(io, save_game_path), std::nullopt};
  const std::string owner = DirectoryOf(io.AbsolutePath(save_game_path));
  const platform::OwnPath earlier = state.ShortHashBackupFolder(io, save_game_path);
  if (!io.StatusOfOwn(use.folder) && io.StatusOfOwn(earlier)) {
    use.problem = state.Check(io, earlier);
    if (use.problem) return use;
    if (auto failure = io.RenameOwnFile(earlier, use.folder)) {
      use.problem = DirectoryProblem{earlier.Full(), *failure};
      return use;
    }
    io.FlushOwnDirectory(state.BackupDir());
  }
  use.problem = make ? state.Prepare(io, use.folder) : state.Check(io, use.folder);
  if (use.problem || !io.StatusOfOwn(use.folder)) return use;
  const platform::OwnPath record = use.folder.Below(kOwnerRecord);
  if (io.StatusOfOwn(record)) {
    std::string recorded;
    if (auto failure = ReadOwner(io, record, recorded)) {
      use.problem = DirectoryProblem{use.folder.Full(), *failure};
    } else if (recorded != owner) {
      use.problem = DirectoryProblem{use.folder.Full(),
                                     "It holds the backups of another directory, " + recorded};
    }
  } else if (make) {
    if (auto failure = WriteOwner(io, use.folder, owner)) {
      use.problem = DirectoryProblem{use.folder.Full(), *failure};
    }
  }
  return use;
}

std::vector<BackupCopy> ListBackups(FileIo& io, const platform::OwnPath& folder,
                                    const std::string& file_name) {
  return CopiesAmong(io.ListOwnDirectory(folder), folder, file_name);
}

std::string BackupStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", std::localtime(&now));
  return text.data();
}

platform::Failure BackUpSaveGame(SaveGame& save_game, const platform::OwnPath& folder,
                                 const std::string& stamp, BackupCopy& made) {
  FileIo& io = save_game.Io();
  const std::string name = FileNameOf(save_game.Path());
  const std::vector<BackupCopy> earlier = ListBackups(io, folder, name);
  const uint64_t sequence = earlier.empty() ? 1 : earlier.front().sequence + 1;
  const std::string stem = name + "." + stamp + "." + std::to_string(sequence);
  // Written under another name first, so that a copy cut short never looks
  // like a backup.
  const platform::OwnPath partial = folder.Below(stem + std::string(kPartial));
  platform::File copy;
  if (io.CreateOwnFile(partial, copy)) {
    // One left by a backup cut short in this same second, with this number.
    RemoveIfNobodyWrites(io, partial);
    if (auto failure = io.CreateOwnFile(partial, copy)) return failure;
  }
  bool locked = false;
  if (auto failure = io.TryLock(copy, locked)) return failure;
  uint64_t digest = 0;
  if (auto failure =
          CopyWithDigest(io, save_game.File(), save_game.SaveGameLength(), copy, digest)) {
    io.Close(copy);
    io.RemoveOwnFile(partial);
    return failure;
  }
  const std::string target_name = stem + "." + HexDigits(digest, kDigestDigits);
  const platform::OwnPath target = folder.Below(target_name);
  if (auto failure = io.RenameOwnFile(partial, target)) {
    io.Close(copy);
    io.RemoveOwnFile(partial);
    return failure;
  }
  io.Close(copy);
  if (auto failure = io.FlushOwnDirectory(folder)) return failure;
  const auto status = io.StatusOfOwn(target);
  if (!status || !status->regular || status->length != save_game.SaveGameLength()) {
    return "The copy is not in the backups after it was written";
  }
  made = *ParseCopyName(target_name, name);
  made.path = target;
  PruneBackups(io, folder, name, target);
  return std::nullopt;
}

}  // namespace sgedit
