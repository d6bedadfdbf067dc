// SPDX-License-Identifier: MIT
// The structure check and the scan that locates the tags and records the
// editors work on.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "savegame/layout.h"
#include "savegame/save_file.h"

namespace sgedit {

// Offsets found by the last scan. The tables are indexed from 1 (faith 1-8,
// building 1-4) as the game numbers them; 0 means "not located in this file".
struct LocatedRecords {
  int32_t SprTagPos = 0;
  int32_t UseTagPos = 0;
  int32_t PlrTagPos = 0;
  int32_t RegTagPos = 0;
  std::array<int32_t, kFaithCount + 1> CityPos{};
  std::array<std::array<int32_t, kFaithCount + 1>, kBuildingCount + 1> BuildingLevelPos{};
  std::array<std::array<int32_t, kFaithCount + 1>, kTrainedBuildingCount + 1> TrainingPos{};
};

// A record the "LS_USE" scan accepted: a city record, or the first building
// record of a group of four, with the faith byte that names its slot.
struct AcceptedRecord {
  int32_t pos = 0;
  uint8_t faith_byte = 0;
};

enum class ScanResult {
  kAccepted,
  kNoMap,           // "LS_SPR" is not at its fixed place
  kWrongStructure,  // a tag was not found after the one before it
  kUnreadable,      // the system failed to read some of the file
};

// What the scan found, beyond the tables: enough to say why a file was
// turned away, or why a slot stayed unlocated.
struct ScanVerdict {
  ScanResult result = ScanResult::kAccepted;
  // kWrongStructure: the tag not found, and the offset its search began at.
  std::string_view missing_tag;
  int64_t searched_from = 0;
  // kUnreadable: the system's reason.
  std::string reason;
  std::vector<AcceptedRecord> cities;
  std::vector<AcceptedRecord> building_groups;
  int building_records = 0;
};

// Told of the scan's progress as it goes; the screen shows it.
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  // "LS_SPR" stands at its place.
  virtual void MapFound() {}
  // The search for tag begins.
  virtual void SearchStarted(std::string_view /*tag*/) {}
  // A progress point of the search under way was passed.
  virtual void Dot() {}
  virtual void TagFound(std::string_view /*tag*/) {}
};

// Checks for "LS_SPR" at its fixed place, then scans for "LS_USE" (collecting
// the city and building records on the way), "LS_PLR" and "LS_REG", each scan
// starting where the last tag was found. Nothing after "LS_REG" is read.
ScanVerdict ScanSaveGame(SaveGame& save_game, LocatedRecords& records, ScanProgress& progress);

}  // namespace sgedit
