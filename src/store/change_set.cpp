// SPDX-License-Identifier: MIT

#include "store/change_set.h"

#include <algorithm>

namespace sgedit {

void ChangeSet::WriteBefore(int64_t offset, uint8_t value, std::optional<uint8_t> read_as) {
  const auto at = std::lower_bound(
      staged_.begin(), staged_.end(), offset,
      [](const StagedByte& staged, int64_t wanted) { return staged.offset < wanted; });
  if (at != staged_.end() && at->offset == offset) {
    at->value = value;
    if (!at->read_as) at->read_as = read_as;
    return;
  }
  staged_.insert(at, {offset, value, read_as});
}

void ChangeSet::WriteWord(int64_t offset, int16_t value, std::optional<int16_t> read_as) {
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

}  // namespace sgedit
