// SPDX-License-Identifier: MIT

#include "shell/backup_commands.h"

#include <optional>

#include "console/escaped_text.h"
#include "shell/no_state_dir.h"
#include "store/path_names.h"
#include "store/restore.h"

namespace sgedit {
namespace {

// Carries out the two backup commands, listing a saved game's backups and restoring one, and turns
// what came of them into messages and an exit code. Results go to out with code 0, refusals to err
// with code 1; having no backups to list counts as a result. Both commands share the helpers for a
// missing or unsafe state directory. Names and paths pass through this function, so that a control
// byte in one is printed as text and not acted on by the terminal.
std::string Shown(const std::string& text) { return EscapeControlBytes(text); }

// YYYYMMDD-HHMMSS as YYYY-MM-DD HH:MM:SS.
std::string TimeOf(const std::string& stamp) {
  // Offset 8 is the dash, so the hours start at 9: a time part of 093005 becomes 09:30:05. A stamp
  // of fewer than 13 characters makes substr throw.
  return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " +
         stamp.substr(9, 2) + ":" + stamp.substr(11, 2) + ":" + stamp.substr(13, 2);
}

void TellUnsafe(std::ostream& err, const std::string& dir, const std::string& what) {
  err << "sgedit: " << Shown(dir) << " " << what << "\n";
}

}  // namespace

int ListBackupsCommand(FileIo& io, const StateDirectory& state, const std::string& path,
                       std::ostream& out, std::ostream& err) {
  const BackupListing listing = ListBackupsOf(io, state, path);
  switch (listing.result) {
    case BackupListing::Result::kNoStateDir:
      err << kNoStateDirMessage;
      return 1;
    case BackupListing::Result::kUnsafeStateDir:
      TellUnsafe(err, listing.folder, listing.problem);
      return 1;
    case BackupListing::Result::kUnusable:
      err << "sgedit: the backups in " << Shown(listing.folder)
          << " cannot be listed: " << Shown(listing.problem) << "\n";
      return 1;
    case BackupListing::Result::kListed:
      break;
  }
  const bool there = io.StatusOfPath(path).has_value();
  if (listing.copies.empty()) {
    if (!there) {
      err << "sgedit: " << Shown(path) << " does not exist, and there is no backup of it in "
          << Shown(listing.folder) << "\n";
      return 1;
    }
    out << "No backups of " << Shown(path) << " in " << Shown(listing.folder) << ".\n";
    return 0;
  }
  const std::optional<uint64_t>& now = listing.digest_now;
  out << "Backups of " << Shown(path) << " in " << Shown(listing.folder) << ", newest first:\n";
  for (const BackupCopy& copy : listing.copies) {
    const auto status = io.StatusOfOwn(copy.path);
    out << "  " << Shown(copy.name) << "  " << TimeOf(copy.stamp) << "  "
        << (status ? std::to_string(status->length) : std::string("?")) << " bytes  "
        << (!there                ? "the file is not there now"
            : !now                ? "the file cannot be read now"
            : *now == copy.digest ? "the same as the file now"
                                  : "differs from the file now")
        << "\n";
  }
  if (!there) {
    out << Shown(path) << " does not exist now; sgedit --restore " << Shown(path)
        << " puts the newest copy there.\n";
  }
  return 0;
}

int RestoreCommand(FileIo& io, const StateDirectory& state, const std::string& path,
                   const std::string& backup, std::ostream& out, std::ostream& err) {
  const RestoreOutcome outcome = RestoreBackup(io, state, path, backup);
  const std::string file = Shown(path);
  switch (outcome.result) {
    case RestoreResult::kRestored:
      if (outcome.before) {
        out << (outcome.before_is_new ? "Backed up " + file + " as it was: "
                                      : file + " as it was is already in the backups: ")
            << Shown(outcome.before->path.Full()) << "\n";
      }
      out << "Restored " << file;
      if (!outcome.link_target.empty()) {
        out << " (a symbolic link: its target " << Shown(outcome.link_target) << ")";
      }
      out << " from " << Shown(outcome.restored.path.Full()) << " (taken "
          << TimeOf(outcome.restored.stamp) << ").\n";
      if (!outcome.not_flushed.empty()) {
        out << "The directory could not be flushed (" << outcome.not_flushed
            << "): a crash soon may bring the old file back.\n";
      }
      return 0;
    case RestoreResult::kNoStateDir:
      err << kNoStateDirMessage;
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
      err << "sgedit: " << Shown(outcome.restored.path.Full())
          << " no longer holds the bytes it was taken with; nothing was restored\n";
      break;
    case RestoreResult::kOtherNames:
      err << "sgedit: " << file << " has " << outcome.names
          << " names (hard links); a restored file would leave the others as they are, so"
             " nothing was restored\n";
      break;
    case RestoreResult::kChangedMeanwhile:
      err << "sgedit: " << file
          << " was changed by another program while it was restored; nothing was restored\n";
      break;
    case RestoreResult::kFailed:
      err << "sgedit: " << file << " could not be restored: " << outcome.reason
          << "; it was left as it was\n";
      break;
  }
  if (outcome.before && outcome.before_is_new) {
    err << "sgedit: " << file
        << " as it was is backed up all the same: " << Shown(outcome.before->path.Full()) << "\n";
  }
  return 1;
}

}  // namespace sgedit
