// SPDX-License-Identifier: MIT

#include "shell/history_commands.h"

#include <array>
#include <ctime>
#include <optional>
#include <vector>

#include "console/escaped_text.h"
#include "savegame/save_file.h"
#include "shell/json_writer.h"
#include "shell/no_state_dir.h"
#include "store/file_digest.h"
#include "store/history.h"
#include "store/repair.h"
#include "store/undo.h"

namespace sgedit {
namespace {

// When the change was made, in local time as YYYY-MM-DD HH:MM:SS.
std::string TimeOf(int64_t made_ns) {
  const std::time_t seconds = static_cast<std::time_t>(made_ns / 1'000'000'000);
  std::array<char, 32> text{};
  std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", std::localtime(&seconds));
  return text.data();
}

// "Edit Unit: Thorin Oakbeard", or "Edit Cities: 22 bytes" where the screen
// gave no summary.
std::string WhatChanged(const Journal& change) {
  const size_t bytes = change.entries.size();
  const std::string what = !change.summary.empty() ? change.summary
                           : bytes == 1            ? std::string("1 byte")
                                                   : std::to_string(bytes) + " bytes";
  return EscapeControlBytes(change.screen.empty() ? what : change.screen + ": " + what);
}

void WriteJson(const std::string& path, const std::vector<Journal>& changes,
               const std::optional<uint64_t>& now, std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Key("file");
  json.String(EscapeControlBytes(path));
  json.Key("changes");
  json.BeginArray();
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    json.BeginObject();
    json.Key("made");
    json.String(TimeOf(change->made_ns));
    json.Key("screen");
    json.String(EscapeControlBytes(change->screen));
    json.Key("summary");
    json.String(EscapeControlBytes(change->summary));
    json.Key("bytes");
    json.Number(static_cast<int64_t>(change->entries.size()));
    json.Key("takes_back");
    if (change->undoes_ns != 0) {
      json.String(TimeOf(change->undoes_ns));
    } else {
      json.Null();
    }
    json.Key("the_file_as_it_is_now");
    json.Bool(now && change->digest_after == *now);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace

int HistoryCommand(FileIo& io, const StateDirectory& state, const std::string& path, bool json,
                   std::ostream& out, std::ostream& err) {
  if (!state.Dir()) {
    err << kNoStateDirMessage;
    return 1;
  }
  const std::vector<Journal> changes = ReadHistory(io, state, path);
  const std::optional<uint64_t> now = DigestOfSaveGameAt(io, path);
  if (json) {
    WriteJson(path, changes, now, out);
    return 0;
  }
  if (changes.empty()) {
    out << "No changes of " << EscapeControlBytes(path) << " are in the history.\n";
    return 0;
  }
  out << "Changes of " << EscapeControlBytes(path) << ", newest first:\n";
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) {
    out << "  " << TimeOf(change->made_ns) << "  " << (change->undoes_ns != 0 ? "took back " : "")
        << WhatChanged(*change) << "  "
        << (now && change->digest_after == *now ? "the file as it is now"
                                                : "the file changed since")
        << "\n";
  }
  return 0;
}

int UndoCommand(FileIo& io, const StateDirectory& state, const std::string& path, std::ostream& out,
                std::ostream& err) {
  if (!state.Dir()) {
    err << kNoStateDirMessage;
    return 1;
  }
  const std::string file = EscapeControlBytes(path);
  SaveGame save_game(io);
  if (auto failure = save_game.OpenSaveGame(path)) {
    err << "sgedit: " << file << " cannot be opened: " << *failure << "\n";
    return 1;
  }
  // A change cut short is repaired first, and the changes an earlier run
  // made but never settled go to the history.
  WriteRecord record;
  const RepairOutcome repair = RepairUnfinishedCommit(save_game, record, state);
  if (repair.result == RepairResult::kBusy) {
    err << "sgedit: another sgedit is changing " << file << "; nothing was taken back\n";
    return 1;
  }
  if (repair.result == RepairResult::kFailed || repair.result == RepairResult::kUnsafeStateDir) {
    err << "sgedit: " << file << " could not be repaired first (" << repair.reason
        << "); nothing was taken back\n";
    return 1;
  }
  const UndoOutcome undo = UndoNewestChange(save_game, record, state);
  save_game.CloseSaveGame();
  SettleJournals(record, io, state);
  const std::string what = WhatChanged(undo.change) + ", made " + TimeOf(undo.change.made_ns);
  switch (undo.result) {
    case UndoResult::kTookBack:
      out << "Took back " << what << "; the file is now as it was before it.\n";
      return 0;
    case UndoResult::kNothingLeft:
      err << "sgedit: no change of " << file << " is left to take back; nothing was changed\n";
      return 1;
    case UndoResult::kChangedSince:
      err << "sgedit: " << file << " has changed since " << what
          << "; nothing was taken back (sgedit --restore " << file
          << " puts a whole backup back)\n";
      return 1;
    case UndoResult::kUnreadable:
      err << "sgedit: " << file << " cannot be read: " << undo.reason
          << "; nothing was taken back\n";
      return 1;
    case UndoResult::kNotWritten:
      break;
  }
  err << "sgedit: " << what << " could not be taken back"
      << (undo.commit.reason.empty() ? "" : ": " + undo.commit.reason);
  switch (undo.commit.result) {
    case CommitResult::kLeftForRepair:
      err << "; " << file << " may be partly changed, and is repaired when next opened\n";
      break;
    case CommitResult::kChangedWhileWritten:
      err << "; another program changed " << file << " while it was written\n";
      break;
    default:
      err << "; " << file << " was left as it was\n";
      break;
  }
  return 1;
}

}  // namespace sgedit
