// SPDX-License-Identifier: MIT
// The journal's file in the state directory: journal/DEV-INO.journal for the
// saved game with that identity. It stays from one commit to the next (it is
// spent, not removed, when a commit ends) and is removed when the saved game
// is closed. A journal that cannot be applied is kept aside under another
// name, never removed.
#pragma once

#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "store/journal.h"
#include "store/state_store.h"

namespace sgedit {

std::string JournalPath(const StateStore& state, const platform::FileStatus& status);

// Writes the journal and flushes it, then the journal directory, which must
// exist.
platform::Failure WriteJournal(FileIo& io, StateStore& state, const std::string& path,
                               const Journal& journal);

// Marks the journal spent: the change it describes was made, or undone.
platform::Failure SpendJournal(FileIo& io, const std::string& path);

// Reads the journal at path, refusing one longer than a journal of a change
// to a file of file_length bytes can be without reading it. Gives the
// system's reason when it cannot be read: then it may well be a whole one.
platform::Failure ReadJournal(FileIo& io, const std::string& path, int64_t file_length,
                              DecodedJournal& decoded);

// Renames the journal to NAME.kept-YYYYMMDD-HHMMSS (a number after it when
// that is taken), in the same directory, which is then flushed; kept is the
// new path.
platform::Failure KeepJournalAside(FileIo& io, const std::string& path, std::string& kept);

}  // namespace sgedit
