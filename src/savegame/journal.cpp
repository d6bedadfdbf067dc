#include "savegame/journal.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace sgedit {
namespace {

constexpr std::string_view kMagic = "SGEDITJ1";

// FNV-1a over 64-bit words (the last few bytes one by one): any change of a
// byte changes it, and a journal of 16384 entries is hashed in microseconds.
uint64_t Checksum(std::span<const uint8_t> bytes) {
  constexpr uint64_t kPrime = 0x100000001b3;
  uint64_t hash = 0xcbf29ce484222325;
  size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes.data() + i, 8);
    hash = (hash ^ word) * kPrime;
    hash ^= hash >> 29;
  }
  for (; i < bytes.size(); ++i) hash = (hash ^ bytes[i]) * kPrime;
  return hash;
}

// The buffer gets its full size up front and neither Bytes nor Number checks for room, so the size
// passed in must cover everything that is written.
class Writer {
 public:
  explicit Writer(size_t size) : out_(size) {}
  void Bytes(std::string_view text) {
    std::memcpy(out_.data() + at_, text.data(), text.size());
    at_ += text.size();
  }
  // Stores the low byte first and drops what does not fit in size bytes: 0x0102 in four bytes
  // becomes 02 01 00 00.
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
  bool Has(size_t size) const { return in_.size() - at_ >= size; }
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

constexpr size_t kHeaderSize = 8 + 4;
constexpr size_t kIdentitySize = 8 + 8 + 8 + 8;
constexpr size_t kEntrySize = 4 + 1 + 1;
constexpr size_t kChecksumSize = 8;

}  // namespace

std::string JournalFileName(const platform::FileStatus& status) {
  std::array<char, 48> name{};
  std::snprintf(name.data(), name.size(), "%llx-%llx.journal",
                static_cast<unsigned long long>(status.device),
                static_cast<unsigned long long>(status.file_id));
  return name.data();
}

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  Writer w(kHeaderSize + journal.path.size() + kIdentitySize + kEntrySize * journal.entries.size() +
           kChecksumSize);
  w.Bytes(kMagic);
  w.Number(journal.path.size(), 4);
  w.Bytes(journal.path);
  w.Number(journal.device, 8);
  w.Number(journal.file_id, 8);
  w.Number(static_cast<uint64_t>(journal.length), 8);
  w.Number(journal.entries.size(), 8);
  for (const JournalEntry& entry : journal.entries) {
    w.Number(static_cast<uint64_t>(entry.offset), 4);
    w.Number(entry.old_value, 1);
    w.Number(entry.new_value, 1);
  }
  w.Number(Checksum(w.Written()), 8);
  return std::move(w.Out());
}

std::optional<Journal> DecodeJournal(std::span<const uint8_t> bytes) {
  // Bytes after the checksum are left over from a longer journal written
  // earlier to the same file, and play no part.
  Reader r(bytes);
  if (!r.Has(kHeaderSize) || r.Text(kMagic.size()) != kMagic) return std::nullopt;
  Journal journal;
  const auto path_size = static_cast<size_t>(r.Number(4));
  if (!r.Has(path_size) || !r.Has(path_size + kIdentitySize)) return std::nullopt;
  journal.path = r.Text(path_size);
  journal.device = r.Number(8);
  journal.file_id = r.Number(8);
  journal.length = static_cast<int64_t>(r.Number(8));
  const uint64_t count = r.Number(8);
  if (count > (bytes.size() - r.At()) / kEntrySize ||
      !r.Has(static_cast<size_t>(count) * kEntrySize + kChecksumSize)) {
    return std::nullopt;
  }
  journal.entries.resize(static_cast<size_t>(count));
  for (JournalEntry& entry : journal.entries) {
    entry.offset = static_cast<int64_t>(r.Number(4));
    entry.old_value = static_cast<uint8_t>(r.Number(1));
    entry.new_value = static_cast<uint8_t>(r.Number(1));
  }
  const uint64_t expected = Checksum(bytes.first(r.At()));
  if (r.Number(8) != expected) return std::nullopt;
  return journal;
}

}  // namespace sgedit
