// SPDX-License-Identifier: MIT
// What every editor works on: the open saved game, the records its scan
// located, the name tables, and the commit that writes a confirmed change and
// tells the user when it could not.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "platform/file_io.h"
#include "savegame/save_file.h"
#include "savegame/structure_scan.h"
#include "store/background_digest.h"
#include "store/change_set.h"
#include "store/state_directory.h"
#include "store/write_record.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

// Made when a saved game is opened and dropped when it is closed. The names
// and the state directory belong to the caller and outlive the session.
class EditSession {
 public:
  EditSession(const NameTables& names, const StateDirectory& state, FileIo& io = SystemFileIo())
      : save_game_(io), names_(names), state_(state) {}
  EditSession(const EditSession&) = delete;
  EditSession& operator=(const EditSession&) = delete;

  SaveGame& Game() { return save_game_; }
  const std::string& Path() const { return save_game_.Path(); }
  LocatedRecords& Records() { return records_; }
  const LocatedRecords& Records() const { return records_; }
  const NameTables& Names() const { return names_; }
  // What the write path keeps of this open between its commits.
  WriteRecord& Record() { return record_; }

  // Starts working out the saved game's digest, which the first commit
  // needs, while the editors go on; called once the scan accepted the file.
  void StartDigest() { digest_.emplace(save_game_); }

  // Commits the change, once the digest is in. When not every byte was
  // written, the message rows say what happened to the file and a key has
  // been pressed; the editor then shows no success message. True when the
  // change was made.
  bool Commit(Console& console, const ChangeSet& changes);

 private:
  SaveGame save_game_;
  WriteRecord record_;
  std::optional<BackgroundDigest> digest_;  // after the saved game: it reads it
  LocatedRecords records_;
  const NameTables& names_;
  const StateDirectory& state_;
};

}  // namespace sgedit
