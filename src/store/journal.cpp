// SPDX-License-Identifier: MIT

#include "store/journal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "store/file_digest.h"

namespace sgedit {
namespace {

constexpr std::string_view kMagic = "SGEDITJ4";
// Written by earlier versions: with six bytes for each byte changed, and
// before that also without the digest after the change. Still read, so that
// a change cut short before an upgrade is undone after it.
constexpr std::string_view kMagicByteEntries = "SGEDITJ3";
constexpr std::string_view kMagicWithoutAfter = "SGEDITJ2";

class Writer {
 public:
  explicit Writer(size_t size) : out_(size) {}
  void Bytes(std::string_view text) {
    std::memcpy(out_.data() + at_, text.data(), text.size());
    at_ += text.size();
  }
  // The next size bytes, to be filled by the caller: a loop storing bytes
  // through a pointer of its own keeps it in a register.
  uint8_t* Take(size_t size) {
    uint8_t* taken = out_.data() + at_;
    at_ += size;
    return taken;
  }
  void Number(uint64_t value, int size) {
    uint8_t* out = out_.data() + at_;
    for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
    at_ += static_cast<size_t>(size);
  }
  std::span<const uint8_t> Written() const { return std::span(out_).first(at_); }
  std::vector<uint8_t>& Out() { return out_; }

 private:
  std::vector<uint8_t> out_;
  size_t at_ = 0;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  bool Has(uint64_t size) const { return in_.size() - at_ >= size; }
  uint64_t Number(int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(in_[at_++]) << (8 * i);
    return value;
  }
  std::string Text(size_t size) {
    std::string text(reinterpret_cast<const char*>(in_.data() + at_), size);
    at_ += size;
    return text;
  }
  size_t At() const { return at_; }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
};

constexpr int64_t kHeaderSize = 8 + 4;
constexpr int64_t kIdentitySize = 8 + 8 + 8 + 8 + 8;
// The after-digest, the times and the two texts' sizes; none in SGEDITJ2.
constexpr int64_t kHistorySize = 8 + 8 + 8 + 2 + 2;
constexpr int64_t kCountSize = 8;
constexpr int64_t kEntrySize = 4 + 1 + 1;
// A run: its first offset, the stride, the count, whether its new values
// are all one (then one byte holds them).
constexpr int64_t kRunHeaderSize = 4 + 2 + 4 + 1;
constexpr int64_t kLargestStride = 0xFFFF;
constexpr int64_t kChecksumSize = 8;
constexpr size_t kLargestText = 0xFFFF;

// The entries as runs of offsets a fixed stride apart, each run's old
// values, then its new values, or the one they all are: Show Map's 16384
// cells, every fourth byte set to one value, are one run of about 16 KiB
// where one entry for each would take 96 KiB.
struct Run {
  size_t first = 0;  // the index of its first entry
  size_t count = 0;
  int64_t stride = 1;
  bool one_new_value = false;

  int64_t Size() const {
    return kRunHeaderSize + static_cast<int64_t>(count) +
           (one_new_value ? 1 : static_cast<int64_t>(count));
  }
};

std::vector<Run> RunsOf(const std::vector<JournalEntry>& entries) {
  std::vector<Run> runs;
  for (size_t i = 0; i < entries.size();) {
    Run run{i, 1, 1, true};
    if (i + 1 < entries.size() && entries[i + 1].offset - entries[i].offset <= kLargestStride) {
      run.stride = entries[i + 1].offset - entries[i].offset;
      // One pass, without a branch for the values: Show Map's run is 16384 long.
      while (i + run.count < entries.size() &&
             entries[i + run.count].offset - entries[i + run.count - 1].offset == run.stride) {
        run.one_new_value &= entries[i + run.count].new_value == entries[i].new_value;
        ++run.count;
      }
    }
    runs.push_back(run);
    i += run.count;
  }
  return runs;
}

// Reads count entries written as runs; false when they are not whole, or
// not in ascending order within 32 bits.
bool ReadRuns(Reader& r, std::vector<JournalEntry>& entries) {
  int64_t next_free = 0;  // every offset from here on is still free
  for (size_t at = 0; at < entries.size();) {
    if (!r.Has(kRunHeaderSize)) return false;
    const auto first = static_cast<int64_t>(r.Number(4));
    const auto stride = static_cast<int64_t>(r.Number(2));
    const uint64_t count = r.Number(4);
    const uint64_t one_new_value = r.Number(1);
    if (count == 0 || count > entries.size() - at || stride == 0 || one_new_value > 1 ||
        first < next_free ||
        first + stride * static_cast<int64_t>(count - 1) > int64_t{0xFFFFFFFF} ||
        !r.Has(count + (one_new_value == 1 ? 1 : count))) {
      return false;
    }
    for (uint64_t k = 0; k < count; ++k) {
      entries[at + k].offset = first + stride * static_cast<int64_t>(k);
      entries[at + k].old_value = static_cast<uint8_t>(r.Number(1));
    }
    for (uint64_t k = 0; k < count; ++k) {
      entries[at + k].new_value =
          k == 0 || one_new_value == 0 ? static_cast<uint8_t>(r.Number(1)) : entries[at].new_value;
    }
    next_free = entries[at + count - 1].offset + 1;
    at += count;
  }
  return true;
}

// The journal at the start of bytes, read as if it began with magic (a
// spent one no longer does).
DecodedJournal DecodeAs(std::span<const uint8_t> bytes, std::string_view magic) {
  Reader r(bytes);
  if (!r.Has(kHeaderSize)) return {};
  const std::string read_magic = r.Text(kMagic.size());
  const bool has_history = magic != kMagicWithoutAfter;
  DecodedJournal decoded{JournalKind::kWhole, {}, 0};
  Journal& journal = decoded.journal;
  const uint64_t path_size = r.Number(4);
  if (!r.Has(path_size + kIdentitySize + (has_history ? kHistorySize : 0) + kCountSize)) return {};
  journal.path = r.Text(static_cast<size_t>(path_size));
  journal.device = r.Number(8);
  journal.file_id = r.Number(8);
  journal.born_ns = static_cast<int64_t>(r.Number(8));
  journal.length = static_cast<int64_t>(r.Number(8));
  journal.digest = r.Number(8);
  if (has_history) {
    journal.digest_after = r.Number(8);
    journal.made_ns = static_cast<int64_t>(r.Number(8));
    journal.undoes_ns = static_cast<int64_t>(r.Number(8));
    const uint64_t screen_size = r.Number(2);
    const uint64_t summary_size = r.Number(2);
    if (!r.Has(screen_size + summary_size + kCountSize)) return {};
    journal.screen = r.Text(static_cast<size_t>(screen_size));
    journal.summary = r.Text(static_cast<size_t>(summary_size));
  }
  const uint64_t count = r.Number(8);
  // Every entry takes a byte at least, so a count read from a damaged
  // journal never asks for more memory than the journal's own size.
  if (count > bytes.size() - r.At()) return {};
  journal.entries.resize(static_cast<size_t>(count));
  if (magic == kMagic) {
    if (!ReadRuns(r, journal.entries)) return {};
  } else {
    if (!r.Has(count * kEntrySize)) return {};
    for (JournalEntry& entry : journal.entries) {
      entry.offset = static_cast<int64_t>(r.Number(4));
      entry.old_value = static_cast<uint8_t>(r.Number(1));
      entry.new_value = static_cast<uint8_t>(r.Number(1));
    }
  }
  if (!r.Has(kChecksumSize)) return {};
  // The checksum is of the journal as written, with its magic.
  std::vector<uint8_t> written(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(r.At()));
  std::copy(magic.begin(), magic.end(), written.begin());
  if (r.Number(8) != HashBytes(written)) return {};
  decoded.size = r.At();
  if (read_magic != magic) decoded = {JournalKind::kSpent, {}, decoded.size};
  return decoded;
}

bool StartsSpent(std::span<const uint8_t> bytes) {
  const auto head = bytes.first(std::min(bytes.size(), kSpentMarkSize));
  return std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  const std::string_view screen = std::string_view(journal.screen).substr(0, kLargestText);
  const std::string_view summary = std::string_view(journal.summary).substr(0, kLargestText);
  const std::vector<Run> runs = RunsOf(journal.entries);
  int64_t runs_size = 0;
  for (const Run& run : runs) runs_size += run.Size();
  Writer w(static_cast<size_t>(kHeaderSize + static_cast<int64_t>(journal.path.size()) +
                               kIdentitySize + kHistorySize +
                               static_cast<int64_t>(screen.size() + summary.size()) + kCountSize +
                               runs_size + kChecksumSize));
  w.Bytes(kMagic);
  w.Number(journal.path.size(), 4);
  w.Bytes(journal.path);
  w.Number(journal.device, 8);
  w.Number(journal.file_id, 8);
  w.Number(static_cast<uint64_t>(journal.born_ns), 8);
  w.Number(static_cast<uint64_t>(journal.length), 8);
  w.Number(journal.digest, 8);
  w.Number(journal.digest_after.value_or(journal.digest), 8);
  w.Number(static_cast<uint64_t>(journal.made_ns), 8);
  w.Number(static_cast<uint64_t>(journal.undoes_ns), 8);
  w.Number(screen.size(), 2);
  w.Number(summary.size(), 2);
  w.Bytes(screen);
  w.Bytes(summary);
  w.Number(journal.entries.size(), 8);
  for (const Run& run : runs) {
    const auto entries = std::span(journal.entries).subspan(run.first, run.count);
    w.Number(static_cast<uint64_t>(entries.front().offset), 4);
    w.Number(static_cast<uint64_t>(run.stride), 2);
    w.Number(run.count, 4);
    w.Number(run.one_new_value ? 1 : 0, 1);
    uint8_t* const old_values = w.Take(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) old_values[k] = entries[k].old_value;
    const auto new_values = entries.first(run.one_new_value ? 1 : run.count);
    uint8_t* const out = w.Take(new_values.size());
    for (size_t k = 0; k < new_values.size(); ++k) out[k] = new_values[k].new_value;
  }
  w.Number(HashBytes(w.Written()), 8);
  return std::move(w.Out());
}

DecodedJournal DecodeJournal(std::span<const uint8_t> bytes) {
  if (StartsSpent(bytes)) {
    // Spent in place (its magic zeroed: its checksum tells which version
    // wrote it), or an empty file, or one the earliest version spent.
    for (const std::string_view magic : {kMagic, kMagicByteEntries}) {
      DecodedJournal spent = DecodeAs(bytes, magic);
      if (spent.size > 0) return spent;
    }
    return {JournalKind::kSpent, {}, 0};
  }
  for (const std::string_view magic : {kMagic, kMagicByteEntries, kMagicWithoutAfter}) {
    if (bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin())) {
      return DecodeAs(bytes, magic);
    }
  }
  return {};
}

JournalLog DecodeJournalLog(std::span<const uint8_t> bytes) {
  JournalLog log;
  while (log.end < bytes.size()) {
    const DecodedJournal next = DecodeJournal(bytes.subspan(log.end));
    if (next.kind == JournalKind::kDamaged) {
      log.damaged = log.journals.empty();
      break;
    }
    // An earlier version's spent journal, or nothing but zeros: the end.
    if (next.size == 0) break;
    log.journals.push_back(next);
    log.end += next.size;
    // An earlier version wrote one journal to a file, leaving the bytes of
    // longer ones after it.
    if (next.kind == JournalKind::kWhole && !next.journal.digest_after) break;
  }
  return log;
}

}  // namespace sgedit
