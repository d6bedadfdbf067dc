// SPDX-License-Identifier: MIT
// The journal's file in the state directory (StateDirectory::JournalPath).
// It stays from one commit to the next (it is spent, not removed, when a
// commit ends) and is removed, under the lock, when the saved game is
// closed. A journal that cannot be applied is kept aside under another name,
// never removed.
#pragma once

#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "store/journal.h"
#include "store/state_directory.h"
#include "store/write_record.h"

namespace sgedit {

// Writes the journal to written.path and flushes it, then the journal
// directory, which must exist, unless this open flushed the name of that
// very file there already; written then knows the bytes, as those of a
// commit not yet made.
platform::Failure WriteJournal(FileIo& io, const StateDirectory& state, WrittenJournal& written,
                               const Journal& journal);

// Marks the journal spent: the change it describes was made, or undone.
platform::Failure SpendJournal(FileIo& io, const platform::OwnPath& path);

// Whether the journal at written.path, as read now, stands for no change
// that may need undoing: it is spent, or it holds the bytes of a finished
// commit of this open.
bool JournalIsSettled(FileIo& io, const WrittenJournal& written);

// Reads the journal at path, refusing one longer than a journal of a change
// to a file of file_length bytes can be without reading it. Gives the
// system's reason when it cannot be read: then it may well be a whole one.
platform::Failure ReadJournal(FileIo& io, const platform::OwnPath& path, int64_t file_length,
                              DecodedJournal& decoded);

// Renames the journal to its kept name (StateDirectory::KeptJournalPath),
// in the same directory, which is then flushed; kept is the new path.
platform::Failure KeepJournalAside(FileIo& io, const platform::OwnPath& path,
                                   platform::OwnPath& kept);

}  // namespace sgedit
