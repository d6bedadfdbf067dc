#include "savegame/journal.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace sgedit {
namespace {

constexpr std::string_view kMagic = "SGEDITJ1";

uint64_t Fnv1a(std::span<const uint8_t> bytes) {
  uint64_t hash = 0xcbf29ce484222325;
  for (const uint8_t b : bytes) {
    hash ^= b;
    hash *= 0x100000001b3;
  }
  return hash;
}

class Writer {
 public:
  void Bytes(std::string_view text) { out_.insert(out_.end(), text.begin(), text.end()); }
  void Number(uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t>& Out() { return out_; }

 private:
  std::vector<uint8_t> out_;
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

constexpr size_t kEntrySize = 8 + 1 + 1;

}  // namespace

std::string JournalFileName(const std::string& path, const platform::FileStatus& status) {
  const uint64_t hash =
      Fnv1a(std::span(reinterpret_cast<const uint8_t*>(path.data()), path.size()));
  std::array<char, 80> name{};
  std::snprintf(name.data(), name.size(), "%016llx-%llx-%llx.journal",
                static_cast<unsigned long long>(hash),
                static_cast<unsigned long long>(status.device),
                static_cast<unsigned long long>(status.file_id));
  return name.data();
}

std::vector<uint8_t> EncodeJournal(const Journal& journal) {
  Writer w;
  w.Bytes(kMagic);
  w.Number(journal.path.size(), 4);
  w.Bytes(journal.path);
  w.Number(journal.device, 8);
  w.Number(journal.file_id, 8);
  w.Number(static_cast<uint64_t>(journal.length), 8);
  w.Number(journal.entries.size(), 8);
  for (const JournalEntry& entry : journal.entries) {
    w.Number(static_cast<uint64_t>(entry.offset), 8);
    w.Number(entry.old_value, 1);
    w.Number(entry.new_value, 1);
  }
  w.Number(Fnv1a(w.Out()), 8);
  return std::move(w.Out());
}

std::optional<Journal> DecodeJournal(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const auto body = bytes.first(bytes.size() - 8);
  Reader checksum(bytes.last(8));
  if (checksum.Number(8) != Fnv1a(body)) return std::nullopt;
  Reader r(body);
  if (!r.Has(kMagic.size()) || r.Text(kMagic.size()) != kMagic || !r.Has(4)) return std::nullopt;
  Journal journal;
  const auto path_size = static_cast<size_t>(r.Number(4));
  if (!r.Has(path_size + 32)) return std::nullopt;
  journal.path = r.Text(path_size);
  journal.device = r.Number(8);
  journal.file_id = r.Number(8);
  journal.length = static_cast<int64_t>(r.Number(8));
  const uint64_t count = r.Number(8);
  if (count > (body.size() - r.At()) / kEntrySize || body.size() - r.At() != count * kEntrySize) {
    return std::nullopt;
  }
  journal.entries.resize(count);
  for (JournalEntry& entry : journal.entries) {
    entry.offset = static_cast<int64_t>(r.Number(8));
    entry.old_value = static_cast<uint8_t>(r.Number(1));
    entry.new_value = static_cast<uint8_t>(r.Number(1));
  }
  return journal;
}

}  // namespace sgedit
