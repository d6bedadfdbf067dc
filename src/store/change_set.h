// SPDX-License-Identifier: MIT
// The bytes one confirmed change writes, staged by an editor before anything
// reaches the file: each with the value it gets and, where the screen was
// built from it, the value the editor read there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sgedit {

struct StagedByte {
  int64_t offset = 0;
  uint8_t value = 0;
  // The byte the screen showed; the commit writes nothing unless the file
  // still holds it. Empty for a byte the editor never read (Show Map's cells).
  std::optional<uint8_t> read_as;
};

class ChangeSet {
 public:
  // A later write to the same offset replaces the value, keeping what was
  // read. Editors write mostly in ascending order, which appends (here, so
  // that Show Map's loop over its 16384 cells inlines it).
  void Write(int64_t offset, uint8_t value, std::optional<uint8_t> read_as = std::nullopt) {
    if (staged_.empty() || staged_.back().offset < offset) {
      staged_.push_back({offset, value, read_as});
    } else {
      WriteBefore(offset, value, read_as);
    }
  }
  // A 16-bit field as the two bytes of its pattern, the low byte at offset,
  // so that a value read and left alone goes back as the bytes it came from.
  void WriteWord(int64_t offset, int16_t value, std::optional<int16_t> read_as = std::nullopt);

  // Room for count bytes, for an editor that knows how many it stages.
  void Reserve(size_t count) { staged_.reserve(count); }

  // In ascending offset order, one entry per offset.
  const std::vector<StagedByte>& Bytes() const { return staged_; }
  bool Empty() const { return staged_.empty(); }

  // What the history says of the change: the screen that made it, and what
  // it changed in the game's terms where the screen knows ("Gold 1200 ->
  // 32000"); empty, the history counts its bytes. An undo names, by the
  // time it was made, the change it takes back.
  std::string screen;
  std::string summary;
  int64_t undoes_ns = 0;

 private:
  // A write at or before the last offset staged.
  void WriteBefore(int64_t offset, uint8_t value, std::optional<uint8_t> read_as);

  // Kept in ascending order of offset as the bytes are staged.
  std::vector<StagedByte> staged_;
};

}  // namespace sgedit
