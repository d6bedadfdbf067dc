// SPDX-License-Identifier: MIT
// The rollback journal of one commit: which file it changes (its identity,
// its length and the digest of its whole content before and after the
// commit) and, for every byte it changes, the old and the new value. It is
// on disk before the first byte of the saved game is written, so that a
// commit cut short can be undone on the next open, and only on the very file
// it was cut short in. A commit that ends well leaves it as it is: a file
// that holds the journal's after-digest holds the finished change. One that
// is given up, or undone, marks it spent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace sgedit {

struct JournalEntry {
  int64_t offset = 0;
  uint8_t old_value = 0;
  uint8_t new_value = 0;
};

struct Journal {
  // The saved game's path when the journal was written: for people reading
  // it; the file is known by its identity and its content.
  std::string path;
  uint64_t device = 0;
  uint64_t file_id = 0;
  int64_t born_ns = 0;
  int64_t length = 0;
  // The digest (store/file_digest.h) of the whole file before the commit.
  uint64_t digest = 0;
  // In ascending order of offset.
  std::vector<JournalEntry> entries;
  // The digest after it; none in journals of earlier versions, which were
  // always marked spent once their change was made.
  std::optional<uint64_t> digest_after = std::nullopt;
  // For the history: when the change was made (ns since 1970), the screen
  // that made it and its summary (ChangeSet), and for an undo when the
  // change it takes back was made.
  int64_t made_ns = 0;
  std::string screen = std::string();
  std::string summary = std::string();
  int64_t undoes_ns = 0;

  // Whether the journal may have been written for this file: the same file
  // by the system's identity and birth time (where the system keeps one),
  // with the same length. Its content then tells (the digest).
  bool Describes(const platform::FileStatus& status) const {
    return device == status.device && DescribesOnAnyDevice(status);
  }
  // The same, but for the device number, which a file system mounted again
  // (a disk image, a USB stick plugged in again) may not keep: then the
  // birth time must be known on both sides and agree.
  bool DescribesOnAnyDevice(const platform::FileStatus& status) const {
    return file_id == status.file_id && length == status.length &&
           (born_ns == 0 || status.born_ns == 0 || born_ns == status.born_ns);
  }
};

// A journal file longer than this is refused before it is read: the
// journals of one open's commits (JournalLog) never come near it.
inline constexpr int64_t kLargestJournalLog = int64_t{1} << 28;

// The bytes of a journal on disk, ending in a checksum of all before it.
// Offsets are stored in 32 bits, as the saved game's own are; the bytes
// changed are stored as runs, a fixed stride apart. A journal
// given no after-digest is written with its before-digest there.
std::vector<uint8_t> EncodeJournal(const Journal& journal);

enum class JournalKind {
  kSpent,    // it stands for nothing: empty, or its change was given up or undone
  kWhole,    // a change that may have been cut short
  kDamaged,  // anything else: torn, overwritten, or not a journal
};
struct DecodedJournal {
  JournalKind kind = JournalKind::kDamaged;
  Journal journal;  // kWhole only
  size_t size = 0;  // the bytes it takes, but for kDamaged
};
// The journal at the start of bytes.
DecodedJournal DecodeJournal(std::span<const uint8_t> bytes);

// A journal file holds the journals of one open's commits, each after the
// one before (a given-up one spent in place), so that those made are never
// written over before they are in the history. A journal torn at the end
// is one whose commit never wrote a byte: a commit writes only once its
// journal is flushed whole. A file whose first journal is damaged is one
// damaged journal.
struct JournalLog {
  std::vector<DecodedJournal> journals;  // whole and spent ones, in order
  bool damaged = false;                  // the first one is damaged: nothing else is read
  size_t end = 0;                        // where the next journal goes
};
JournalLog DecodeJournalLog(std::span<const uint8_t> bytes);

// A journal whose change was given up, or undone: its first bytes are
// zeroed, which no journal begins with, so it stands for nothing (its length
// is still read from it). Zeroing them is one small write within a block,
// which a crash cannot leave half done.
inline constexpr size_t kSpentMarkSize = 8;

// No journal, whole or spent, has only zeros in its first kJournalHeadSize
// bytes: after its magic, zeroed once it is spent, come the size of its path
// (never empty in a journal this version writes) and its file's identity
// (device and file number, never both zero). So zeros there are the room
// after the last journal, never one more.
inline constexpr size_t kJournalHeadSize = kSpentMarkSize + 4 + 8 + 8;

// A journal's last bytes: its checksum.
inline constexpr size_t kJournalTailSize = 8;

}  // namespace sgedit
