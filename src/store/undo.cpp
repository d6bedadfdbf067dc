// SPDX-License-Identifier: MIT

#include "store/undo.h"

#include <set>

#include "store/file_digest.h"
#include "store/history.h"

namespace sgedit {

UndoOutcome UndoNewestChange(SaveGame& save_game, WriteRecord& record,
                             const StateDirectory& state) {
  UndoOutcome outcome;
  const std::vector<Journal> history = ReadHistory(save_game.Io(), state, save_game.Path());
  std::set<int64_t> taken_back;
  const Journal* newest = nullptr;
  for (auto change = history.rbegin(); change != history.rend(); ++change) {
    if (change->undoes_ns != 0) {
      taken_back.insert(change->undoes_ns);
    } else if (!taken_back.contains(change->made_ns)) {
      newest = &*change;
      break;
    }
  }
  if (newest == nullptr) return outcome;
  outcome.change = *newest;
  record.Follow(save_game);
  uint64_t digest = 0;
  if (auto failure =
          DigestOfFile(save_game.Io(), save_game.File(), save_game.SaveGameLength(), digest)) {
    outcome.result = UndoResult::kUnreadable;
    outcome.reason = *failure;
    return outcome;
  }
  if (save_game.SaveGameLength() != newest->length || digest != newest->digest_after) {
    outcome.result = UndoResult::kChangedSince;
    return outcome;
  }
  record.KnowDigest(save_game, digest);
  ChangeSet undo;
  undo.screen = newest->screen;
  undo.summary = newest->summary;
  undo.undoes_ns = newest->made_ns;
  for (const JournalEntry& entry : newest->entries) {
    undo.Write(entry.offset, entry.old_value, entry.new_value);
  }
  outcome.commit = CommitChanges(save_game, record, state, undo);
  outcome.result = outcome.commit.result == CommitResult::kWritten ? UndoResult::kTookBack
                                                                   : UndoResult::kNotWritten;
  return outcome;
}

}  // namespace sgedit
