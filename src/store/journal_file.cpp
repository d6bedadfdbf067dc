// SPDX-License-Identifier: MIT

#include "store/journal_file.h"

#include <array>

#include "store/backup.h"
#include "store/path_names.h"
#include "store/save_game_lock.h"

namespace sgedit {

std::string JournalPath(const StateStore& state, const platform::FileStatus& status) {
  return state.JournalDir() + platform::kPathSeparator + StateFileName(status, ".journal");
}

platform::Failure WriteJournal(FileIo& io, StateStore& state, const std::string& path,
                               const Journal& journal) {
  platform::File file;
  if (io.OpenOwnFile(path, platform::Access::kReadWrite, file)) {
    if (auto failure = io.CreateNew(path, file)) return failure;
  }
  state.RememberJournal(path);
  const std::vector<uint8_t> bytes = EncodeJournal(journal);
  if (auto failure = io.WriteFully(file, bytes.data(), bytes.size(), 0)) return failure;
  if (auto failure = io.Flush(file)) return failure;
  // Also a journal file that was there already, unless this run flushed its
  // name: the commit that created it may have failed before its name was
  // flushed, and a name that a power cut takes away takes the journal along,
  // with the saved game half written.
  if (state.JournalNameFlushed(path)) return std::nullopt;
  if (auto failure = io.FlushDirectory(state.JournalDir())) return failure;
  state.MarkJournalNameFlushed(path);
  return std::nullopt;
}

platform::Failure SpendJournal(FileIo& io, const std::string& path) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadWrite, file)) return failure;
  const std::array<uint8_t, kSpentMarkSize> zeros{};
  if (auto failure = io.WriteFully(file, zeros.data(), zeros.size(), 0)) return failure;
  return io.Flush(file);
}

platform::Failure ReadJournal(FileIo& io, const std::string& path, int64_t file_length,
                              DecodedJournal& decoded) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadOnly, file)) return failure;
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  decoded = {};
  if (status->length > LargestJournal(file_length)) return std::nullopt;
  std::vector<uint8_t> bytes(static_cast<size_t>(status->length));
  if (auto failure = io.ReadFully(file, bytes.data(), bytes.size(), 0)) return failure;
  decoded = DecodeJournal(bytes);
  return std::nullopt;
}

platform::Failure KeepJournalAside(FileIo& io, const std::string& path, std::string& kept) {
  const std::string stem = path + ".kept-" + BackupStamp();
  kept = stem;
  for (int n = 2; io.StatusOfPath(kept); ++n) {
    kept = stem + "-" + std::to_string(n);
  }
  if (auto failure = io.RenameFile(path, kept)) return failure;
  return io.FlushDirectory(DirectoryOf(path));
}

}  // namespace sgedit
