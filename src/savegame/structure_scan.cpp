// SPDX-License-Identifier: MIT

#include "savegame/structure_scan.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "savegame/block_scan.h"
#include "savegame/byte_search.h"

namespace sgedit {
namespace {

static_assert(kScanMargin > kCityCheckOffset && kScanMargin > kBuildingCheckBehind,
              "the record tests look around a candidate within the scan's margin");

// A field at delta from a record found at p. Beyond the largest file the
// editor opens it stands for "outside the file" (every read gives 0, every
// write is refused), without overflowing the 32-bit offsets.
int32_t FieldAt(int64_t p, int delta) {
  return static_cast<int32_t>(std::min<int64_t>(p + delta, std::numeric_limits<int32_t>::max()));
}

struct BuildingRow {
  int32_t next = 0;
  int32_t level = 0;
  int32_t faith = 0;
};

// The records accepted during the "LS_USE" scan.
struct RecordCollector {
  LocatedRecords& records;
  ScanVerdict& verdict;
  int city_count = 0;
  int building_count = 0;
  int64_t last_building_pos = 0;
  // Row r describes the r-th accepted building record; row r + 1 only ever
  // carries a next field, the training place of record r when it is the last.
  std::array<BuildingRow, kMaxBuildings + 2> rows{};

  bool WantsCities() const { return city_count < kMaxCities; }
  bool WantsBuildings() const { return building_count < kMaxBuildings; }

  void Test(const uint8_t* at, int64_t p) {
    if (*at == kCityMarker && city_count < kMaxCities) {
      if (at[kCityCheckOffset] != kCityCheckValue) return;
      ++city_count;
      // A faith byte of 8 or more names no faith: the record counts, but it
      // fills no slot.
      const uint8_t faith_byte = at[kCityFaithOffset];
      verdict.cities.push_back({static_cast<int32_t>(p), faith_byte});
      if (faith_byte < kFaithCount) records.CityPos[faith_byte + 1] = static_cast<int32_t>(p);
    } else if (*at == kBuildingMarker && building_count < kMaxBuildings) {
      if (at[1] != 0 || at[-kBuildingCheckBehind] != kBuildingCheckValue ||
          p < last_building_pos + kBuildingMinDistance) {
        return;
      }
      const int r = ++building_count;
      rows[r] = {FieldAt(p, -kTrainingBeforeNextMarker), FieldAt(p, kBuildingLevelOffset),
                 FieldAt(p, kBuildingFaithOffset)};
      rows[r + 1].next = FieldAt(p, kLastTrainingOffset);
      last_building_pos = p;
    }
  }

  // Turns the accepted building records into the per-faith tables: eight
  // groups of four consecutive records, the faith named by the first of each.
  void DeriveBuildingTables(SaveGame& save_game) {
    verdict.building_records = building_count;
    for (int r = 1; r <= building_count; ++r) rows[r].next = rows[r + 1].next;
    // A file with fewer than 32 records leaves its incomplete groups out, so
    // those faiths keep unlocated (0) slots that the editors skip. Likewise a
    // group whose faith byte is 8 or more names no faith and fills nothing.
    for (int g = 1; 4 * g <= building_count; ++g) {
      const BuildingRow& first = rows[4 * g - 3];
      const uint8_t faith_byte = save_game.ReadSaveByte(first.faith);
      verdict.building_groups.push_back({first.faith - kBuildingFaithOffset, faith_byte});
      if (faith_byte >= kFaithCount) continue;
      const int f = faith_byte + 1;
      records.TrainingPos[1][f] = first.next;
      records.TrainingPos[2][f] = rows[4 * g - 2].next;
      records.TrainingPos[3][f] = rows[4 * g].next;
      records.BuildingLevelPos[1][f] = first.level;
      records.BuildingLevelPos[2][f] = rows[4 * g - 2].level;
      records.BuildingLevelPos[3][f] = rows[4 * g].level;
      records.BuildingLevelPos[4][f] = rows[4 * g - 1].level;
    }
  }
};

// Scans [from, end of file) for the six-byte tag. Gives the tag's offset,
// or 0 when it is not there. Before "LS_USE" the collector tests every
// candidate for a record on the way.
int32_t FindTag(SaveGame& save_game, ScanProgress& progress, int64_t from, std::string_view tag,
                RecordCollector* collector) {
  progress.SearchStarted(tag);
  // Candidates: a tag on its first letters and its last, a record on its
  // marker and check bytes. Each is then tested in full. The zero beside a
  // building marker is common in a saved game, so it is probed last.
  const auto letter = [&](int i) { return static_cast<uint8_t>(tag[i]); };
  const ProbeSet tag_probes = {{{0, letter(0)}, {1, letter(1)}, {5, letter(5)}}};
  const ProbeSet city_probes = {
      {{0, kCityMarker}, {kCityCheckOffset, kCityCheckValue}, {0, kCityMarker}}};
  const ProbeSet building_probes = {
      {{0, kBuildingMarker}, {-kBuildingCheckBehind, kBuildingCheckValue}, {1, 0}}};
  // A kind of record is no longer looked for once all its records are in.
  // The filter may run ahead on a second thread with a kind that has just
  // been dropped; the collector passes such candidates over.
  std::atomic<bool> wants_cities = collector != nullptr && collector->WantsCities();
  std::atomic<bool> wants_buildings = collector != nullptr && collector->WantsBuildings();
  const CandidateFilter filter = [&](const uint8_t* begin, const uint8_t* end) {
    std::array<ProbeSet, 3> probes = {tag_probes};
    size_t kinds = 1;
    if (wants_cities.load(std::memory_order_relaxed)) probes[kinds++] = city_probes;
    if (wants_buildings.load(std::memory_order_relaxed)) probes[kinds++] = building_probes;
    return FindProbed(begin, end, std::span(probes).first(kinds));
  };
  const CandidateTest test = [&](const uint8_t* at, int64_t offset) {
    if (*at == 'L') return std::memcmp(at + 1, tag.data() + 1, tag.size() - 1) == 0;
    collector->Test(at, offset);
    wants_cities.store(collector->WantsCities(), std::memory_order_relaxed);
    wants_buildings.store(collector->WantsBuildings(), std::memory_order_relaxed);
    return false;
  };
  const int64_t found = ScanWithProgress(
      save_game, from, save_game.SaveGameLength(), [&] { progress.Dot(); }, filter, test);
  if (found < 0) return 0;
  progress.TagFound(tag);
  return static_cast<int32_t>(found);
}

void CheckAndScan(SaveGame& save_game, LocatedRecords& records, ScanProgress& progress,
                  ScanVerdict& verdict) {
  for (size_t i = 0; i < kSprTag.size(); ++i) {
    if (save_game.ReadSaveByte(kSprTagOffset + static_cast<int32_t>(i)) !=
        static_cast<uint8_t>(kSprTag[i])) {
      verdict.result = ScanResult::kNoMap;
      return;
    }
  }
  progress.MapFound();
  records.SprTagPos = kSprTagOffset;

  const auto find = [&](int32_t& pos, int32_t from, std::string_view tag,
                        RecordCollector* collector) {
    pos = FindTag(save_game, progress, from, tag, collector);
    if (pos != 0) return true;
    verdict.result = ScanResult::kWrongStructure;
    verdict.missing_tag = tag;
    verdict.searched_from = from;
    return false;
  };
  RecordCollector collector{records, verdict};
  if (!find(records.UseTagPos, kSprTagOffset, kUseTag, &collector)) return;
  collector.DeriveBuildingTables(save_game);
  if (!find(records.PlrTagPos, records.UseTagPos, kPlrTag, nullptr)) return;
  find(records.RegTagPos, records.PlrTagPos, kRegTag, nullptr);
}

}  // namespace

ScanVerdict ScanSaveGame(SaveGame& save_game, LocatedRecords& records, ScanProgress& progress) {
  records = LocatedRecords{};
  ScanVerdict verdict;
  CheckAndScan(save_game, records, progress, verdict);
  // Bytes the system failed to read were taken as 0, so the verdict may be
  // wrong either way: the file is turned away with the system's reason.
  if (const auto& failure = save_game.ReadFailure()) {
    verdict.result = ScanResult::kUnreadable;
    verdict.reason = *failure;
  }
  return verdict;
}

}  // namespace sgedit
