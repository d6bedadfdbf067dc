// The rollback journal of one commit: which file it changes and, for every
// byte it changes, the old and the new value. It is on disk before the first
// byte of the saved game is written and removed only once every byte is
// written and flushed, so a commit cut short can be undone on the next open.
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
  // it; the file is known by its identity.
  std::string path;
  uint64_t device = 0;
  uint64_t file_id = 0;
  int64_t length = 0;
  std::vector<JournalEntry> entries;

  // Whether the journal was written for this file: the same file by the
  // system's identity, with the same length, whichever path names it now.
  bool Describes(const platform::FileStatus& status) const {
    return device == status.device && file_id == status.file_id && length == status.length;
  }
};

// The name of the file's journal within the journal directory: from the
// file's identity, so that every path to the file finds it, and a file that
// later appears under the same path does not.
std::string JournalFileName(const platform::FileStatus& status);

// The bytes of a journal on disk, ending in a checksum of all before it.
// Offsets are stored in 32 bits, as the saved game's own are.
std::vector<uint8_t> EncodeJournal(const Journal& journal);
// Nothing when the bytes do not begin with a whole journal.
std::optional<Journal> DecodeJournal(std::span<const uint8_t> bytes);

// A journal whose change was made, or undone: its first bytes are zeroed,
// which no journal begins with, so it stands for nothing. Zeroing them is
// one small write within a block, which a crash cannot leave half done.
inline constexpr size_t kSpentMarkSize = 8;

}  // namespace sgedit
