// SPDX-License-Identifier: MIT

#include "shell/backup_commands.h"

#include <optional>

#include "console/escaped_text.h"
#include "savegame/save_file.h"
#include "store/backup.h"
#include "store/file_digest.h"
#include "store/own_directory.h"
#include "store/restore.h"

namespace sgedit {
namespace {

std::string Shown(const std::string& text) { return EscapeControlBytes(text); }

// YYYYMMDD-HHMMSS as YYYY-MM-DD HH:MM:SS.
std::string TimeOf(const std::string& stamp) {
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
         stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

// The digest of the saved game as it is now; nothing when it cannot be read.
std::optional<uint64_t> DigestNow(FileIo& io, const std::string& path) {
  SaveGame save_game(io);
  if (save_game.OpenSaveGame(path, platform::Access::kReadOnly)) return std::nullopt;
  uint64_t digest = 0;
  if (DigestOfFile(io, save_game.File(), save_game.SaveGameLength(), digest)) return std::nullopt;
  return digest;
}

const char kNoStateDir[] = "sgedit: no state directory: set XDG_STATE_HOME or HOME\n";

void TellUnsafe(std::ostream& err, const std::string& dir, const std::string& what) {
  err << "sgedit: " << Shown(dir) << " " << what << "; it must be a directory only you can write\n";
}

}  // namespace

int ListBackupsCommand(FileIo& io, const StateStore& state, const std::string& path,
                       std::ostream& out, std::ostream& err) {
  if (!state.Dir()) {
    err << kNoStateDir;
    return 1;
  }
  const std::string folder = BackupFolder(io, state, path);
  if (auto problem = CheckOwnDirectories(io, *state.Dir(), folder)) {
    TellUnsafe(err, problem->dir, problem->what);
    return 1;
  }
  const auto copies = ListBackups(io, folder, FileNameOf(path));
  if (copies.empty()) {
    out << "No backups of " << Shown(path) << " in " << Shown(folder) << ".\n";
    return 0;
  }
  const std::optional<uint64_t> now = DigestNow(io, path);
  out << "Backups of " << Shown(path) << " in " << Shown(folder) << ", newest first:\n";
  for (const BackupCopy& copy : copies) {
    const auto status = io.StatusOfPath(copy.path);
    out << "  " << Shown(copy.name) << "  " << TimeOf(copy.stamp) << "  "
        << (status ? std::to_string(status->length) : std::string("?")) << " bytes  "
        << (!now                  ? "the file cannot be read now"
            : *now == copy.digest ? "the same as the file now"
                                  : "differs from the file now")
        << "\n";
  }
  return 0;
}

int RestoreCommand(FileIo& io, const StateStore& state, const std::string& path,
                   const std::string& backup, std::ostream& out, std::ostream& err) {
  const RestoreOutcome outcome = RestoreBackup(io, state, path, backup);
  const std::string file = Shown(path);
  switch (outcome.result) {
    case RestoreResult::kRestored:
      if (outcome.before) {
        out << (outcome.before_is_new ? "Backed up " + file + " as it was: "
                                      : file + " as it was is already in the backups: ")
            << Shown(outcome.before->path) << "\n";
      }
      out << "Restored " << file << " from " << Shown(outcome.restored.path) << " (taken "
          << TimeOf(outcome.restored.stamp) << ").\n";
      if (!outcome.not_flushed.empty()) {
        out << "The directory could not be flushed (" << outcome.not_flushed
            << "): a crash soon may bring the old file back.\n";
      }
      return 0;
    case RestoreResult::kNoStateDir:
      err << kNoStateDir;
      break;
    case RestoreResult::kUnsafeStateDir:
      TellUnsafe(err, outcome.directory, outcome.reason);
      break;
    case RestoreResult::kNoBackups:
      err << "sgedit: there is no backup of " << file << " in " << Shown(outcome.directory) << "\n";
      break;
    case RestoreResult::kUnknownBackup:
      err << "sgedit: " << file << " has no backup named '" << Shown(outcome.reason)
          << "' (sgedit --backups " << file << " lists them)\n";
      break;
    case RestoreResult::kBusy:
      err << "sgedit: another sgedit is changing " << file << "; nothing was restored\n";
      break;
    case RestoreResult::kJournalWaiting:
      err << "sgedit: an unfinished change to " << file
          << " waits in the journal; open it in sgedit first; nothing was restored\n";
      break;
    case RestoreResult::kDamagedBackup:
      err << "sgedit: " << Shown(outcome.restored.path)
          << " no longer holds the bytes it was taken with; nothing was restored\n";
      break;
    case RestoreResult::kFailed:
      err << "sgedit: " << file << " could not be restored: " << outcome.reason
          << "; it was left as it was\n";
      break;
  }
  return 1;
}

}  // namespace sgedit
