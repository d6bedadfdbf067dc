// SPDX-License-Identifier: MIT

#include "savegame/change_set.h"

#include <algorithm>

namespace sgedit {

void ChangeSet::Write(int64_t offset, uint8_t value, std::optional<uint8_t> read_as) {
  if (!staged_.empty() && offset <= staged_.back().offset) in_order_ = false;
  staged_.push_back({offset, value, read_as});
}

void ChangeSet::WriteWord(int64_t offset, int16_t value, std::optional<int16_t> read_as) {
  // Unsigned, so the shift brings in zeros: -2 becomes 0xFFFE, staged as 0xFE at offset and 0xFF
  // at offset + 1.
  const auto pattern = static_cast<uint16_t>(value);
  std::optional<uint16_t> read_pattern;
  if (read_as) read_pattern = static_cast<uint16_t>(*read_as);
  Write(offset, static_cast<uint8_t>(pattern & 0xFF),
        read_pattern ? std::optional<uint8_t>(static_cast<uint8_t>(*read_pattern & 0xFF))
                     : std::nullopt);
  Write(offset + 1, static_cast<uint8_t>(pattern >> 8),
        read_pattern ? std::optional<uint8_t>(static_cast<uint8_t>(*read_pattern >> 8))
                     : std::nullopt);
}

const std::vector<StagedByte>& ChangeSet::Bytes() const {
  if (in_order_) return staged_;
  std::stable_sort(staged_.begin(), staged_.end(),
                   [](const StagedByte& a, const StagedByte& b) { return a.offset < b.offset; });
  std::vector<StagedByte> bytes;
  for (const StagedByte& b : staged_) {
    if (bytes.empty() || bytes.back().offset != b.offset) {
      bytes.push_back(b);
      continue;
    }
    bytes.back().value = b.value;
    if (!bytes.back().read_as) bytes.back().read_as = b.read_as;
  }
  staged_ = std::move(bytes);
  in_order_ = true;
  return staged_;
}

}  // namespace sgedit
