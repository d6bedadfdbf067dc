// SPDX-License-Identifier: MIT

#include "store/journal_file.h"

#include <array>

#include "store/backup.h"
#include "store/path_names.h"

namespace sgedit {

platform::Failure WriteJournal(FileIo& io, const StateDirectory& state, WrittenJournal& written,
                               const Journal& journal) {
  platform::File file;
  if (io.OpenOwnFile(written.path, platform::Access::kReadWrite, file)) {
    if (auto failure = io.CreateOwnFile(written.path, file)) return failure;
  }
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  const std::vector<uint8_t> bytes = EncodeJournal(journal);
  if (auto failure = io.WriteFully(file, bytes.data(), bytes.size(), 0)) return failure;
  if (auto failure = io.Flush(file)) return failure;
  // Also a journal file that was there already, unless this open flushed its
  // name: the commit that created it may have failed before its name was
  // flushed, and a name that a power cut takes away takes the journal along,
  // with the saved game half written.
  if (written.name_flushed_for == status->file_id) return std::nullopt;
  if (auto failure = io.FlushOwnDirectory(state.JournalDir())) return failure;
  written.name_flushed_for = status->file_id;
  return std::nullopt;
}

platform::Failure SpendJournal(FileIo& io, const platform::OwnPath& path) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadWrite, file)) return failure;
  const std::array<uint8_t, kSpentMarkSize> zeros{};
  if (auto failure = io.WriteFully(file, zeros.data(), zeros.size(), 0)) return failure;
  return io.Flush(file);
}

bool JournalIsSpent(FileIo& io, const platform::OwnPath& path) {
  platform::File file;
  if (io.OpenOwnFile(path, platform::Access::kReadOnly, file)) return false;
  std::array<uint8_t, kSpentMarkSize> mark{};
  const bool read = !io.ReadFully(file, mark.data(), mark.size(), 0);
  io.Close(file);
  return read && mark == std::array<uint8_t, kSpentMarkSize>{};
}

platform::Failure ReadJournal(FileIo& io, const platform::OwnPath& path, int64_t file_length,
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

platform::Failure KeepJournalAside(FileIo& io, const platform::OwnPath& path,
                                   platform::OwnPath& kept) {
  const std::string stamp = BackupStamp();
  kept = StateDirectory::KeptJournalPath(path, stamp, 1);
  for (int n = 2; io.StatusOfOwn(kept); ++n) {
    kept = StateDirectory::KeptJournalPath(path, stamp, n);
  }
  if (auto failure = io.RenameOwnFile(path, kept)) return failure;
  platform::OwnPath dir = path;
  dir.names.pop_back();
  return io.FlushOwnDirectory(dir);
}

}  // namespace sgedit
