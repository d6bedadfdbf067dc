#include "savegame/backup.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <ctime>
#include <vector>

namespace sgedit {
namespace {

constexpr size_t kCopyBlock = 1 << 20;

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of(std::string("/") + platform::kPathSeparator);
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// NAME.YYYYMMDD-HHMMSS, perhaps with -N after it when several copies were
// taken within one second.
bool IsBackupOf(const std::string& entry, const std::string& name) {
  if (entry.size() < name.size() + 16 || entry.compare(0, name.size(), name) != 0 ||
      entry[name.size()] != '.') {
    return false;
  }
  const std::string stamp = entry.substr(name.size() + 1);
  for (size_t i = 0; i < stamp.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(stamp[i])) != 0;
    if (i == 8 || (i == 15 && stamp.size() > 15)) {
      if (stamp[i] != '-') return false;
    } else if (!digit) {
      return false;
    }
  }
  return true;
}

platform::Failure CopyInto(SaveGame& save_game, const platform::File& copy) {
  FileIo& io = save_game.Io();
  std::vector<uint8_t> block(kCopyBlock);
  for (int64_t at = 0; at < save_game.SaveGameLength(); at += kCopyBlock) {
    const auto size =
        static_cast<size_t>(std::min<int64_t>(kCopyBlock, save_game.SaveGameLength() - at));
    if (auto failure = io.ReadFully(save_game.File(), block.data(), size, at)) return failure;
    if (auto failure = io.WriteFully(copy, block.data(), size, at)) return failure;
  }
  return io.Flush(copy);
}

void RemoveOldest(FileIo& io, const std::string& backup_dir, const std::string& name) {
  std::vector<std::string> copies;
  for (const auto& entry : platform::ListDirectory(backup_dir)) {
    if (IsBackupOf(entry.name, name)) copies.push_back(entry.name);
  }
  if (copies.size() <= kKeptBackups) return;
  // The stamps sort as the times they stand for.
  std::sort(copies.begin(), copies.end());
  for (size_t i = 0; i + kKeptBackups < copies.size(); ++i) {
    io.RemoveFile(backup_dir + platform::kPathSeparator + copies[i]);
  }
}

}  // namespace

std::string BackupStamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y%m%d-%H%M%S", std::localtime(&now));
  return text.data();
}

platform::Failure BackUpSaveGame(SaveGame& save_game, const std::string& backup_dir,
                                 const std::string& stamp) {
  if (auto failure = platform::MakeDirectories(backup_dir)) return failure;
  FileIo& io = save_game.Io();
  const std::string name = BaseName(save_game.Path());
  std::string target = backup_dir + platform::kPathSeparator + name + "." + stamp;
  for (int n = 2; platform::StatusOfPath(target); ++n) {
    target = backup_dir + platform::kPathSeparator + name + "." + stamp + "-" + std::to_string(n);
  }
  // Written under another name first, so that a copy cut short never looks
  // like a backup.
  const std::string partial = target + ".partial";
  platform::File copy;
  if (auto failure = io.CreateNew(partial, copy)) return failure;
  if (auto failure = CopyInto(save_game, copy)) {
    copy.Close();
    io.RemoveFile(partial);
    return failure;
  }
  copy.Close();
  if (auto failure = platform::RenameFile(partial, target)) {
    io.RemoveFile(partial);
    return failure;
  }
  if (auto failure = platform::FlushDirectory(backup_dir)) return failure;
  RemoveOldest(io, backup_dir, name);
  return std::nullopt;
}

}  // namespace sgedit
