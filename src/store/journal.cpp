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
constexpr int64_t kIdentitySize = 8 + 8 + 8 + 8 + 8 + 8 + 8;
constexpr int64_t kEntrySize = 4 + 1 + 1;
constexpr int64_t kChecksumSize = 8;

}  // namespace

int64_t LargestJournal(int64_t entries) {
  return kHeaderSize + kLargestJournalPath + kIdentitySize +
         kEntrySize * std::min(entries, kLargestJournalEntries) + kChecksumSize;
}

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  Writer w(static_cast<size_t>(
      kHeaderSize + static_cast<int64_t>(journal.path.size()) + kIdentitySize +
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
  const auto head = bytes.first(std::min(bytes.size(), kSpentMarkSize));
  if (std::all_of(head.begin(), head.end(), [](uint8_t b) { return b == 0; })) {
    return {JournalKind::kSpent, {}};
  }
  // Bytes after the checksum are left over from a longer journal written
  // earlier to the same file, and play no part.
  Reader r(bytes);
  if (!r.Has(kHeaderSize)) return {};
  const std::string magic = r.Text(kMagic.size());
  const bool has_after = magic == kMagic;
  if (!has_after && magic != kMagicWithoutAfter) return {};
  DecodedJournal decoded{JournalKind::kWhole, {}};
  Journal& journal = decoded.journal;
  const uint64_t path_size = r.Number(4);
  if (!r.Has(path_size + kIdentitySize - (has_after ? 0 : 8))) return {};
  journal.path = r.Text(static_cast<size_t>(path_size));
  journal.device = r.Number(8);
  journal.file_id = r.Number(8);
  journal.born_ns = static_cast<int64_t>(r.Number(8));
  journal.length = static_cast<int64_t>(r.Number(8));
  journal.digest = r.Number(8);
  if (has_after) journal.digest_after = r.Number(8);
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
  const uint64_t expected = HashBytes(bytes.first(r.At()));
  if (r.Number(8) != expected) return {};
  return decoded;
}

}  // namespace sgedit
