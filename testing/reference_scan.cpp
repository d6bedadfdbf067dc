// SPDX-License-Identifier: MIT

#include "testing/reference_scan.h"

#include <array>
#include <string_view>

namespace sgedit::testing {
namespace {

class Locator {
 public:
  explicit Locator(const std::vector<uint8_t>& file) : file_(file) {}

  std::optional<LocatedRecords> Run() {
    if (!TagAt(kSprTagOffset, "LS_SPR")) return std::nullopt;
    found_.SprTagPos = kSprTagOffset;
    found_.UseTagPos = FindTag(kSprTagOffset, "LS_USE", true);
    if (found_.UseTagPos == 0) return std::nullopt;
    DeriveBuildings();
    found_.PlrTagPos = FindTag(found_.UseTagPos, "LS_PLR", false);
    if (found_.PlrTagPos == 0) return std::nullopt;
    found_.RegTagPos = FindTag(found_.PlrTagPos, "LS_REG", false);
    if (found_.RegTagPos == 0) return std::nullopt;
    return found_;
  }

 private:
  // Bytes outside the file read as 0.
  uint8_t At(int64_t p) const {
    return p >= 0 && p < static_cast<int64_t>(file_.size()) ? file_[p] : 0;
  }

  bool TagAt(int64_t p, std::string_view tag) const {
    for (size_t i = 0; i < tag.size(); ++i) {
      if (At(p + static_cast<int64_t>(i)) != static_cast<uint8_t>(tag[i])) return false;
    }
    return true;
  }

  // The offset of the tag's "L" from from on, or 0. Before "LS_USE" every
  // other byte is tested for the start of a record.
  int32_t FindTag(int64_t from, std::string_view tag, bool collect) {
    for (int64_t p = from; p < static_cast<int64_t>(file_.size()); ++p) {
      if (At(p) == 'L') {
        if (TagAt(p, tag)) return static_cast<int32_t>(p);
      } else if (collect) {
        TestForRecord(p);
      }
    }
    return 0;
  }

  void TestForRecord(int64_t p) {
    // A city: marker 252, check byte 4 at +764, faith byte at +48. At most
    // eight count; one whose faith byte names no faith (8 or more) counts but
    // fills no slot.
    if (At(p) == 252 && cities_ < 8 && At(p + 764) == 4) {
      ++cities_;
      if (At(p + 48) < 8) found_.CityPos[At(p + 48) + 1] = static_cast<int32_t>(p);
    }
    // A building: marker 68, 0 after it, 2 seven bytes before it, and at
    // least 111 bytes after the last one accepted. At most 32 count.
    if (At(p) == 68 && buildings_ < 32 && At(p + 1) == 0 && At(p - 7) == 2 &&
        p >= last_building_ + 111) {
      markers_[buildings_++] = p;
      last_building_ = p;
    }
  }

  // The buildings in groups of four, the faith named by the first of each
  // group; a group left incomplete, or whose faith byte names no faith, fills
  // nothing. A record's training value lies 31 bytes before the next record's
  // marker, and the last record's 81 bytes after its own.
  void DeriveBuildings() {
    const auto training = [&](int r) {
      return r + 1 < buildings_ ? markers_[r + 1] - 31 : markers_[r] + 81;
    };
    for (int g = 0; 4 * g + 4 <= buildings_; ++g) {
      const int first = 4 * g;
      const uint8_t faith_byte = At(markers_[first] + 12);
      if (faith_byte >= 8) continue;
      const int f = faith_byte + 1;
      // Building 4 is the third record of the group; it has no training value.
      const std::array<int, 4> records = {first, first + 1, first + 3, first + 2};
      for (int t = 1; t <= 4; ++t) {
        found_.BuildingLevelPos[t][f] = static_cast<int32_t>(markers_[records[t - 1]] + 20);
        if (t <= 3) found_.TrainingPos[t][f] = static_cast<int32_t>(training(records[t - 1]));
      }
    }
  }

  const std::vector<uint8_t>& file_;
  LocatedRecords found_;
  int cities_ = 0;
  int buildings_ = 0;
  int64_t last_building_ = 0;
  std::array<int64_t, 32> markers_{};
};

}  // namespace

std::optional<LocatedRecords> ReferenceScan(const std::vector<uint8_t>& file) {
  return Locator(file).Run();
}

}  // namespace sgedit::testing
