// SPDX-License-Identifier: MIT

#include "store/journal_file.h"

#include <algorithm>
#include <array>

#include "store/backup.h"
#include "store/path_names.h"

namespace sgedit {

namespace {

platform::Failure ReadWhole(FileIo& io, const platform::File& file, std::vector<uint8_t>& bytes,
                            bool& too_long) {
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  too_long = status->length > kLargestJournalLog;
  bytes.assign(too_long ? 0 : static_cast<size_t>(status->length), 0);
  return io.ReadFully(file, bytes.data(), bytes.size(), 0);
}

// Whether the file still ends in the last journal this open wrote: its
// last bytes are still there, and no journal follows them (zeros): another
// sgedit's commit of the same saved game puts its journal after this open's
// last one, within the file's length, and it may be spent since. A journal
// file made again with the number of one removed, and grown to the same
// length, has other bytes there.
bool EndsInOwnJournal(FileIo& io, const platform::File& file, const WrittenJournal& written) {
  if (written.end < kJournalTailSize) return false;
  std::array<uint8_t, kJournalTailSize + kJournalHeadSize> bytes{};
  if (io.ReadFully(file, bytes.data(), bytes.size(),
                   static_cast<int64_t>(written.end - kJournalTailSize))) {
    return false;
  }
  return std::equal(written.tail.begin(), written.tail.end(), bytes.begin()) &&
         std::all_of(bytes.begin() + kJournalTailSize, bytes.end(),
                     [](uint8_t b) { return b == 0; });
}

// Writes bytes at written.at and flushes them, then, where it must, the
// journal directory.
platform::Failure WriteAndFlush(FileIo& io, const StateDirectory& state, WrittenJournal& written,
                                const platform::File& file, const platform::FileStatus& status,
                                const std::vector<uint8_t>& bytes) {
  const auto length = static_cast<size_t>(status.length);
  if (auto failure =
          io.WriteFully(file, bytes.data(), bytes.size(), static_cast<int64_t>(written.at))) {
    return failure;
  }
  if (auto failure = io.Flush(file)) return failure;
  written.left_file = status.file_id;
  written.left_length = std::max(length, written.at + bytes.size());
  // Also a journal file that was there already, unless this open flushed its
  // name: the commit that created it may have failed before its name was
  // flushed, and a name that a power cut takes away takes the journal along,
  // with the saved game half written.
  if (written.name_flushed_for == status.file_id) return std::nullopt;
  if (auto failure = io.FlushOwnDirectory(state.JournalDir())) return failure;
  written.name_flushed_for = status.file_id;
  return std::nullopt;
}

}  // namespace

platform::Failure FindAppendPoint(FileIo& io, const platform::File& file,
                                  const WrittenJournal* written, AppendPoint& point) {
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  if (written && written->left_file == status->file_id &&
      written->left_length == static_cast<size_t>(status->length) &&
      EndsInOwnJournal(io, file, *written)) {
    point = {written->end, std::nullopt, 0, status};
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  bool too_long = false;
  if (auto failure = ReadWhole(io, file, bytes, too_long)) return failure;
  JournalLog log = DecodeJournalLog(bytes);
  point = {too_long || log.damaged ? 0 : log.end, std::nullopt, 0, status};
  if (!too_long && !log.damaged && !log.journals.empty()) {
    point.last = std::move(log.journals.back());
    point.last_at = log.end - point.last->size;
  }
  return std::nullopt;
}

platform::Failure WriteJournal(FileIo& io, const StateDirectory& state, WrittenJournal& written,
                               const Journal& journal, platform::File& file,
                               const AppendPoint& append) {
  if (!file.IsOpen()) {
    if (auto failure = io.CreateOwnFile(written.path, file)) return failure;
  }
  const auto status = append.file ? append.file : io.StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  const size_t at = append.at;
  std::vector<uint8_t> bytes = EncodeJournal(journal);
  written.finished = false;
  written.at = at;
  written.end = at + bytes.size();
  std::copy(bytes.end() - kJournalTailSize, bytes.end(), written.tail.begin());
  written.left_file.reset();
  const auto length = static_cast<size_t>(status->length);
  if (written.end > length) {
    const size_t room = written.end + (kJournalFileRoom - 1) * bytes.size();
    bytes.resize((room + kJournalFileGrowth - 1) / kJournalFileGrowth * kJournalFileGrowth - at, 0);
  }
  if (auto failure = WriteAndFlush(io, state, written, file, *status, bytes)) {
    // No byte of the saved game is written yet: the journal, whole or in
    // part, stands for nothing. (A failure before the write changed nothing
    // in the file, and written still tells of the journal before.)
    SpendJournal(io, written);
    return failure;
  }
  return std::nullopt;
}

platform::Failure SpendJournalAt(FileIo& io, const platform::OwnPath& path, size_t at) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadWrite, file)) return failure;
  const std::array<uint8_t, kSpentMarkSize> zeros{};
  if (auto failure = io.WriteFully(file, zeros.data(), zeros.size(), static_cast<int64_t>(at))) {
    return failure;
  }
  return io.Flush(file);
}

bool JournalIsSettled(FileIo& io, const WrittenJournal& written) {
  platform::File file;
  if (io.OpenOwnFile(written.path, platform::Access::kReadOnly, file)) return false;
  std::vector<uint8_t> bytes;
  bool too_long = false;
  const bool read = !ReadWhole(io, file, bytes, too_long) && !too_long;
  io.Close(file);
  if (!read) return false;
  const JournalLog log = DecodeJournalLog(bytes);
  if (log.damaged) return false;
  if (log.journals.empty() || log.journals.back().kind == JournalKind::kSpent) return true;
  return written.finished && log.end - log.journals.back().size == written.at &&
         log.end == written.end &&
         std::equal(written.tail.begin(), written.tail.end(),
                    bytes.begin() + static_cast<std::ptrdiff_t>(log.end - kJournalTailSize));
}

platform::Failure ReadJournalLog(FileIo& io, const platform::OwnPath& path, JournalLog& log) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadOnly, file)) return failure;
  std::vector<uint8_t> bytes;
  bool too_long = false;
  if (auto failure = ReadWhole(io, file, bytes, too_long)) return failure;
  log = too_long ? JournalLog{{}, true, 0} : DecodeJournalLog(bytes);
  return std::nullopt;
}

platform::Failure TrimJournalFile(FileIo& io, const platform::OwnPath& path, size_t end) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadWrite, file)) return failure;
  const auto status = io.StatusOf(file);
  if (!status) return "The system gave no status of the journal";
  if (static_cast<size_t>(status->length) <= end) return std::nullopt;
  std::vector<uint8_t> rest(static_cast<size_t>(status->length) - end);
  if (auto failure = io.ReadFully(file, rest.data(), rest.size(), static_cast<int64_t>(end))) {
    return failure;
  }
  if (!std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; })) {
    return std::nullopt;
  }
  return io.CutTo(file, static_cast<int64_t>(end));
}

platform::Failure CutJournalFileAt(FileIo& io, const platform::OwnPath& path, size_t at) {
  platform::File file;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadWrite, file)) return failure;
  return io.CutTo(file, static_cast<int64_t>(at));
}

namespace {

// Copies the bytes of the file at path from `at` on to a new file at kept,
// flushed with its name.
platform::Failure CopyTail(FileIo& io, const platform::OwnPath& path, size_t at,
                           const platform::OwnPath& kept, const platform::OwnPath& dir) {
  platform::File from;
  if (auto failure = io.OpenOwnFile(path, platform::Access::kReadOnly, from)) return failure;
  const auto status = io.StatusOf(from);
  if (!status || static_cast<size_t>(status->length) <= at) {
    return "The system gave no status of the journal";
  }
  std::vector<uint8_t> tail(static_cast<size_t>(status->length) - at);
  if (auto failure = io.ReadFully(from, tail.data(), tail.size(), static_cast<int64_t>(at))) {
    return failure;
  }
  platform::File to;
  if (auto failure = io.CreateOwnFile(kept, to)) return failure;
  if (auto failure = io.WriteFully(to, tail.data(), tail.size(), 0)) return failure;
  if (auto failure = io.Flush(to)) return failure;
  return io.FlushOwnDirectory(dir);
}

}  // namespace

platform::Failure KeepJournalAside(FileIo& io, const platform::OwnPath& path, size_t at,
                                   platform::OwnPath& kept, bool& parted) {
  parted = false;
  const std::string stamp = BackupStamp();
  kept = StateDirectory::KeptJournalPath(path, stamp, 1);
  for (int n = 2; io.StatusOfOwn(kept); ++n) {
    kept = StateDirectory::KeptJournalPath(path, stamp, n);
  }
  platform::OwnPath dir = path;
  dir.names.pop_back();
  if (at > 0) {
    if (!CopyTail(io, path, at, kept, dir) && !CutJournalFileAt(io, path, at)) {
      parted = true;
      return std::nullopt;
    }
    // Not parted: the copy, if any, goes, and the whole file is kept.
    io.RemoveOwnFile(kept);
  }
  if (auto failure = io.RenameOwnFile(path, kept)) return failure;
  return io.FlushOwnDirectory(dir);
}

}  // namespace sgedit
