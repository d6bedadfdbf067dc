// SPDX-License-Identifier: MIT

#include "store/state_directory.h"

#include <cctype>
#include <span>
#include <vector>

#include "store/file_digest.h"
#include "store/path_names.h"

namespace sgedit {
namespace {

constexpr size_t kLabelSize = 48;
constexpr std::string_view kRestoreSuffix = ".sgedit-restore-";

std::string IdentityName(const platform::FileStatus& status) {
  return HexDigits(status.device, 0) + "-" + HexDigits(status.file_id, 0);
}

uint64_t HashOf(std::string_view text) {
  return HashBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A readable folder name: letters, digits, '.', '-' and '_' as they are,
// every other byte as '_', never hidden.
std::string Label(std::string_view text) {
  std::string label;
  for (const char c : text.substr(0, kLabelSize)) {
    const bool plain =
        std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_';
    label.push_back(plain ? c : '_');
  }
  return label.empty() || label.front() == '.' ? "_" + label : label;
}

// The state directory, then each directory below it on the way to dir.
std::vector<platform::OwnPath> Levels(const platform::OwnPath& dir) {
  std::vector<platform::OwnPath> levels = {{dir.root, {}}};
  for (const std::string& name : dir.names) levels.push_back(levels.back().Below(name));
  return levels;
}

// Makes the missing parents of dir, each flushed in its own parent as every
// directory made here is: a parent whose name a power cut takes away would
// take the journal below it along, with the saved game half written.
std::optional<DirectoryProblem> MakeParents(FileIo& io, const std::string& dir) {
  std::vector<std::string> missing;
  for (std::string parent = DirectoryOf(dir);
       parent != DirectoryOf(parent) && !io.StatusOfPath(parent); parent = DirectoryOf(parent)) {
    missing.push_back(parent);
  }
  if (auto failure = io.MakeDirectories(DirectoryOf(dir))) return DirectoryProblem{dir, *failure};
  for (const std::string& made : missing) {
    if (auto failure = io.FlushDirectory(DirectoryOf(made))) return DirectoryProblem{dir, *failure};
  }
  return std::nullopt;
}

// What a directory of the state directory, and one above it, must be, as
// the messages say after what is wrong with it.
constexpr char kOwnDirectoryRule[] = "it must be a directory only you can write";
constexpr char kAncestorRule[] = "it needs one, as /tmp has";

std::optional<DirectoryProblem> Unsafe(FileIo& io, const platform::OwnPath& level) {
  bool there = false;
  if (auto what = io.CheckOwnDirectory(level, there)) {
    return DirectoryProblem{level.Full(), *what + "; " + kOwnDirectoryRule, true};
  }
  return std::nullopt;
}

}  // namespace

platform::OwnPath StateDirectory::LockPath(const platform::FileStatus& save_game) const {
  return LockDir().Below(IdentityName(save_game) + ".lock");
}

platform::OwnPath StateDirectory::AbsentLockPath(const platform::FileStatus& directory,
                                                 std::string_view name) const {
  return LockDir().Below(IdentityName(directory) + "-" + HexDigits(HashOf(name), 16) +
                         ".absent.lock");
}

platform::OwnPath StateDirectory::JournalPath(const platform::FileStatus& save_game) const {
  return JournalDir().Below(IdentityName(save_game) + ".journal");
}

platform::OwnPath StateDirectory::KeptJournalPath(const platform::OwnPath& journal,
                                                  const std::string& stamp, int n) {
  platform::OwnPath kept = journal;
  kept.names.back() += ".kept-" + stamp;
  if (n >= 2) kept.names.back() += "-" + std::to_string(n);
  return kept;
}

namespace {

// The directory's last two names as a readable label, and the hash of its
// whole path.
std::pair<std::string, uint64_t> FolderNameParts(FileIo& io, const std::string& save_game_path) {
  const std::string dir = DirectoryOf(io.AbsolutePath(save_game_path));
  const std::string parent = FileNameOf(DirectoryOf(dir));
  return {parent.empty() ? Label(FileNameOf(dir)) : Label(parent) + "-" + Label(FileNameOf(dir)),
          HashOf(dir)};
}

}  // namespace

platform::OwnPath StateDirectory::BackupFolder(FileIo& io,
                                               const std::string& save_game_path) const {
  const auto [label, hash] = FolderNameParts(io, save_game_path);
  return BackupDir().Below(label + "-" + HexDigits(hash, 16));
}

platform::OwnPath StateDirectory::ShortHashBackupFolder(FileIo& io,
                                                        const std::string& save_game_path) const {
  const auto [label, hash] = FolderNameParts(io, save_game_path);
  return BackupDir().Below(label + "-" + HexDigits(hash >> 32, 8));
}

std::string StateDirectory::RestoreTempPath(const std::string& save_game_path,
                                            std::string_view tag) {
  const std::string name = FileNameOf(save_game_path);
  return save_game_path.substr(0, save_game_path.size() - name.size()) + "." + name +
         std::string(kRestoreSuffix) + std::string(tag);
}

bool StateDirectory::IsRestoreTempOf(std::string_view entry, std::string_view save_game_name) {
  return entry.size() > save_game_name.size() + 1 + kRestoreSuffix.size() && entry[0] == '.' &&
         entry.substr(1, save_game_name.size()) == save_game_name &&
         entry.substr(1 + save_game_name.size(), kRestoreSuffix.size()) == kRestoreSuffix;
}

std::optional<DirectoryProblem> StateDirectory::Prepare(FileIo& io,
                                                        const platform::OwnPath& dir) const {
  const std::string& root = *dir_;
  if (auto problem = CheckAbove(io)) return problem;
  // Every commit comes this way. The walk to dir checks each level on the
  // way, so when dir is there and fit, so is every level above it; the
  // levels one by one are for making what is missing and naming what is
  // wrong.
  bool there = false;
  if (!io.CheckOwnDirectory(dir, there) && there) return std::nullopt;
  for (const platform::OwnPath& level : Levels(dir)) {
    if (io.StatusOfOwn(level)) {
      if (auto problem = Unsafe(io, level)) return problem;
      continue;
    }
    // The state directory's own parents (~/.local/state) are the user's
    // home's business: they are only created when missing.
    const bool is_root = level.names.empty();
    if (is_root) {
      if (auto problem = MakeParents(io, root)) return problem;
    }
    bool created = false;
    if (auto failure = io.MakeOwnDirectory(level, created)) {
      return DirectoryProblem{level.Full(), *failure};
    }
    if (created) {
      // The state directory's name is in a directory of the home's; each
      // one below it, in one of sgedit's own.
      platform::OwnPath parent = level;
      if (!is_root) parent.names.pop_back();
      if (auto failure =
              is_root ? io.FlushDirectory(DirectoryOf(root)) : io.FlushOwnDirectory(parent)) {
        return DirectoryProblem{level.Full(), *failure};
      }
    }
    if (auto problem = Unsafe(io, level)) return problem;
  }
  return std::nullopt;
}

// A directory above the state directory that anyone may write without the
// sticky bit lets another user put a directory of theirs in the state
// directory's place between a check and its use.
std::optional<DirectoryProblem> StateDirectory::CheckAbove(FileIo& io) const {
  for (std::string dir = DirectoryOf(*dir_);; dir = DirectoryOf(dir)) {
    if (auto what = io.CheckAncestorDirectory(dir)) {
      return DirectoryProblem{dir, *what + "; " + kAncestorRule, true};
    }
    if (DirectoryOf(dir) == dir) return std::nullopt;
  }
}

std::optional<DirectoryProblem> StateDirectory::Check(FileIo& io,
                                                      const platform::OwnPath& dir) const {
  if (auto problem = CheckAbove(io)) return problem;
  // A walk that stops at a missing level finds nothing wrong, as a missing
  // directory is none; one that finds something is told level by level.
  bool there = false;
  if (!io.CheckOwnDirectory(dir, there)) return std::nullopt;
  for (const platform::OwnPath& level : Levels(dir)) {
    if (auto problem = Unsafe(io, level)) return problem;
  }
  return std::nullopt;
}

}  // namespace sgedit
