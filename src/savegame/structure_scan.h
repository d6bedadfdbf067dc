// The structure check and the scan that locates the tags and records the
// editors work on.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "savegame/save_file.h"

namespace sgedit {

inline constexpr int32_t kSprTagOffset = 196644;
inline constexpr int kFaithCount = 8;
inline constexpr int kBuildingCount = 4;
inline constexpr int kTrainedBuildingCount = 3;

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

// Checks for "LS_SPR" at its fixed place, then scans for "LS_USE" (collecting
// the city and building records on the way), "LS_PLR" and "LS_REG", each scan
// starting where the last tag was found. Shows its progress and messages on
// the message rows; a rejection has been acknowledged with a key when it
// returns false.
bool ScanSaveGame(Console& console, SaveGame& save_game, LocatedRecords& records);

}  // namespace sgedit
