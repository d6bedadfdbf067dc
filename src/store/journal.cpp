// SPDX-License-Identifier: MIT

#include "store/journal.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "store/file_digest.h"

namespace sgedit {
namespace {

constexpr std::string_view kMagic = "SGEDITJ3";
// Written by earlier versions, without the digest after the change; still
// read, so that a change cut short before an upgrade is undone after it.
constexpr std::string_view kMagicWithoutAfter = "SGEDITJ2";

class Writer {
 public:
  explicit Writer(size_t size) : out_(size) {}
  void Bytes(std::string_view text) {
    std::memcpy(out_.data() + at_, text.data(), text.size());
    at_ += text.size();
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
constexpr int64_t kChecksumSize = 8;
constexpr size_t kLargestText = 0xFFFF;

// The journal at the start of bytes, read as if it began with magic (a
// spent one no longer does).
DecodedJournal DecodeAs(std::span<const uint8_t> bytes, std::string_view magic) {
  Reader r(bytes);
  if (!r.Has(kHeaderSize)) return {};
  const std::string read_magic = r.Text(kMagic.size());
  const bool has_history = magic == kMagic;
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
  if (count > (bytes.size() - r.At()) / kEntrySize || !r.Has(count * kEntrySize + kChecksumSize)) {
    return {};
  }
  journal.entries.resize(static_cast<size_t>(count));
  for (JournalEntry& entry : journal.entries) {
    entry.offset = static_cast<int64_t>(r.Number(4));
    entry.old_value = static_cast<uint8_t>(r.Number(1));
    entry.new_value = static_cast<uint8_t>(r.Number(1));
  }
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

int64_t LargestJournal(int64_t entries) {
  return kHeaderSize + kLargestJournalPath + kIdentitySize + kHistorySize +
         2 * static_cast<int64_t>(kLargestText) + kCountSize +
         kEntrySize * std::min(entries, kLargestJournalEntries) + kChecksumSize;
}

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  const std::string_view screen = std::string_view(journal.screen).substr(0, kLargestText);
  const std::string_view summary = std::string_view(journal.summary).substr(0, kLargestText);
  Writer w(static_cast<size_t>(
      kHeaderSize + static_cast<int64_t>(journal.path.size()) + kIdentitySize + kHistorySize +
      static_cast<int64_t>(screen.size() + summary.size()) + kCountSize +
      kEntrySize * static_cast<int64_t>(journal.entries.size()) + kChecksumSize));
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
  for (const JournalEntry& entry : journal.entries) {
    w.Number(static_cast<uint64_t>(entry.offset), 4);
    w.Number(entry.old_value, 1);
    w.Number(entry.new_value, 1);
  }
  w.Number(HashBytes(w.Written()), 8);
  return std::move(w.Out());
}

DecodedJournal DecodeJournal(std::span<const uint8_t> bytes) {
  if (StartsSpent(bytes)) {
    // Spent in place (its magic zeroed), or an empty file, or one an
    // earlier version spent.
    DecodedJournal spent = DecodeAs(bytes, kMagic);
    return spent.size > 0 ? spent : DecodedJournal{JournalKind::kSpent, {}, 0};
  }
  for (const std::string_view magic : {kMagic, kMagicWithoutAfter}) {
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
