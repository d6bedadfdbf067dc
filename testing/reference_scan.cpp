// SPDX-License-Identifier: MIT

#include "testing/reference_scan.h"

#include <array>

namespace sgedit::testing {
namespace {

class Locator {
 public:
  explicit Locator(const std::vector<uint8_t>& file) : file_(file) {}

  ReferenceOutcome Run() {
    if (!TagAt(196644, "LS_SPR")) {
      out_.verdict.result = ScanResult::kNoMap;
      return out_;
    }
    LocatedRecords& found = out_.records;
    found.SprTagPos = 196644;
    if (!Find(found.UseTagPos, found.SprTagPos, "LS_USE", true)) return out_;
    DeriveBuildings();
    if (!Find(found.PlrTagPos, found.UseTagPos, "LS_PLR", false)) return out_;
    if (!Find(found.RegTagPos, found.PlrTagPos, "LS_REG", false)) return out_;
    return out_;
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

  // Sets pos to the offset of the tag's "L" from from on; a tag not found
  // turns the file away.
  bool Find(int32_t& pos, int64_t from, std::string_view tag, bool collect) {
    ReferenceSearch& search = out_.searches.emplace_back(ReferenceSearch{tag, from, from, 0});
    for (int64_t p = from; p < static_cast<int64_t>(file_.size()); ++p) {
      search.end = p + 1;
      if (At(p) == 'L') {
        if (TagAt(p, tag)) {
          pos = search.found = static_cast<int32_t>(p);
          return true;
        }
      } else if (collect) {
        TestForRecord(p);
      }
    }
    out_.verdict.result = ScanResult::kWrongStructure;
    out_.verdict.missing_tag = tag;
    out_.verdict.searched_from = from;
    return false;
  }

  void TestForRecord(int64_t p) {
    // A city: marker 252, check byte 4 at +764, faith byte at +48. At most
    // eight count; one whose faith byte names no faith (8 or more) counts but
    // fills no slot.
    if (At(p) == 252 && cities_ < 8 && At(p + 764) == 4) {
      ++cities_;
      out_.verdict.cities.push_back({static_cast<int32_t>(p), At(p + 48)});
      if (At(p + 48) < 8) out_.records.CityPos[At(p + 48) + 1] = static_cast<int32_t>(p);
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
    out_.verdict.building_records = buildings_;
    const auto training = [&](int r) {
      return r + 1 < buildings_ ? markers_[r + 1] - 31 : markers_[r] + 81;
    };
    for (int g = 0; 4 * g + 4 <= buildings_; ++g) {
      const int first = 4 * g;
      const uint8_t faith_byte = At(markers_[first] + 12);
      out_.verdict.building_groups.push_back({static_cast<int32_t>(markers_[first]), faith_byte});
      if (faith_byte >= 8) continue;
      const int f = faith_byte + 1;
      // Building 4 is the third record of the group; it has no training value.
      const std::array<int, 4> records = {first, first + 1, first + 3, first + 2};
      for (int t = 1; t <= 4; ++t) {
        out_.records.BuildingLevelPos[t][f] = static_cast<int32_t>(markers_[records[t - 1]] + 20);
        if (t <= 3) out_.records.TrainingPos[t][f] = static_cast<int32_t>(training(records[t - 1]));
      }
    }
  }

  const std::vector<uint8_t>& file_;
  ReferenceOutcome out_;
  int cities_ = 0;
  int buildings_ = 0;
  int64_t last_building_ = 0;
  std::array<int64_t, 32> markers_{};
};

}  // namespace

std::optional<LocatedRecords> ReferenceOutcome::Located() const {
  if (!Accepted()) return std::nullopt;
  return records;
}

ReferenceOutcome ReferenceScan(const std::vector<uint8_t>& file) { return Locator(file).Run(); }

}  // namespace sgedit::testing
