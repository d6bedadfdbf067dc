// SPDX-License-Identifier: MIT

#include "store/journal_file.h"

#include <array>

#include "store/backup.h"
#include "store/file_digest.h"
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
  written.written_hash = HashBytes(bytes);
  written.finished = false;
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

bool JournalIsSettled(FileIo& io, const WrittenJournal& written) {
  platform::File file;
  if (io.OpenOwnFile(written.path, platform::Access::kReadOnly, file)) return false;
  const auto status = io.StatusOf(file);
  if (!status || status->length > LargestJournal(kLargestJournalEntries)) return false;
  std::vector<uint8_t> bytes(static_cast<size_t>(status->length));
  const bool read = !io.ReadFully(file, bytes.data(), bytes.size(), 0);
  io.Close(file);
  if (!read) return false;
  const DecodedJournal decoded = DecodeJournal(bytes);
  if (decoded.kind == JournalKind::kSpent) return true;
  // The bytes after the journal's end may be left from a longer one.
  return written.finished && decoded.kind == JournalKind::kWhole &&
         HashBytes(std::span(bytes).first(EncodeJournal(decoded.journal).size())) ==
             written.written_hash;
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
