// SPDX-License-Identifier: MIT
// The journal file in the state directory (StateDirectory::JournalPath):
// the journals of an open's commits, one after the other. It stays from one
// commit to the next and is settled, under the lock, when the saved game is
// closed: into the history (store/history.h), or removed when it holds no
// change. A journal that cannot be applied is kept aside under another
// name, never removed.
#pragma once

#include <optional>
#include <string>

#include "platform/file_io.h"
#include "platform/file_system.h"
#include "store/journal.h"
#include "store/state_directory.h"
#include "store/write_record.h"

namespace sgedit {

// The journal file grows by room for this many journals like the one that
// needs it, in whole steps of kJournalFileGrowth, the bytes after its last
// journal zero (which read as the end of the journals): most commits then
// write within the file's length, and the flush of a write that changes no
// length, and needs no new block, is one of the data alone. The room is cut
// off as the file goes into the history (TrimJournalFile).
inline constexpr size_t kJournalFileRoom = 16;
inline constexpr size_t kJournalFileGrowth = 64 * 1024;

// Where the next journal goes in the open journal file: after the last one
// this open wrote (written, when there is one) while the file is still as
// that write left it; else the file is read, and the next goes after its
// whole and spent journals (over a damaged one). Then last is the last of
// them, if any, starting at last_at: another sgedit's, perhaps, whose
// change this open knows nothing of when the saved game's times do not
// move. file is the journal file's status then.
struct AppendPoint {
  size_t at = 0;
  std::optional<DecodedJournal> last;
  size_t last_at = 0;
  std::optional<platform::FileStatus> file;
};
platform::Failure FindAppendPoint(FileIo& io, const platform::File& file,
                                  const WrittenJournal* written, AppendPoint& point);

// Writes the journal in the file at written.path where FindAppendPoint
// found for it (append), after the commits made before it, which go to the
// history once the file is closed, and flushes it, then the journal
// directory, which must exist, unless this open flushed the name of that
// very file there already; written then knows where it is and its bytes,
// as those of a commit not yet made. file is that file when it is open
// already; else it is made, and append is none found. A failure once its
// bytes were being written leaves the journal spent; one before leaves the
// file as it was.
platform::Failure WriteJournal(FileIo& io, const StateDirectory& state, WrittenJournal& written,
                               const Journal& journal, platform::File& file,
                               const AppendPoint& append);

// Marks the journal that starts at `at` in the file spent: its change was
// given up, or undone.
platform::Failure SpendJournalAt(FileIo& io, const platform::OwnPath& path, size_t at);
// The same, for the last journal this open wrote.
inline platform::Failure SpendJournal(FileIo& io, const WrittenJournal& written) {
  return SpendJournalAt(io, written.path, written.at);
}

// Whether the journals at written.path, as read now, stand for no change
// that may need undoing: none is whole, or the last holds the bytes of a
// finished commit of this open.
bool JournalIsSettled(FileIo& io, const WrittenJournal& written);

// Reads the journals at path, refusing a file longer than
// kLargestJournalLog without reading it (then it is one damaged journal).
// Gives the system's reason when it cannot be read: then it may well hold
// whole ones.
platform::Failure ReadJournalLog(FileIo& io, const platform::OwnPath& path, JournalLog& log);

// Cuts the journal file at path to its journals, which end at end: the
// zeros after them were room for the next. Anything else after them is
// left, as it may be what a damaged journal left of later ones.
platform::Failure TrimJournalFile(FileIo& io, const platform::OwnPath& path, size_t end);
// Cuts the journal file at path before the journal at `at`, and whatever
// follows it: where the disk is too full to spend one that stands for
// nothing, the journals before it still go to the history.
platform::Failure CutJournalFileAt(FileIo& io, const platform::OwnPath& path, size_t at);

// Keeps the journal at `at` in the file at path aside under its kept name
// (StateDirectory::KeptJournalPath), in the same directory, which is then
// flushed; kept is its path. The journals before it stay in the file, for
// the history: the kept one is copied, then cut off (parted). When it
// cannot be parted from them (or `at` is 0), the whole file is renamed.
platform::Failure KeepJournalAside(FileIo& io, const platform::OwnPath& path, size_t at,
                                   platform::OwnPath& kept, bool& parted);

}  // namespace sgedit
