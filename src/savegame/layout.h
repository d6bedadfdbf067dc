// SPDX-License-Identifier: MIT
// Where things lie in a saved game: the fixed offsets, the tags that divide
// the file, and the shape of each record the editors read and write. Record
// fields are relative to the byte a record is found by (its marker, its
// name, its code byte); 16-bit values are stored low byte first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sgedit {

// --- The map: 128 x 128 cells of 4 bytes, the first byte of each its
// visibility.
inline constexpr int32_t kFirstMapCell = 131108;  // the first cell's visibility byte
inline constexpr int32_t kMapCellCount = 16384;   // cells in the map
inline constexpr int32_t kMapCellSize = 4;        // bytes from one cell to the next
inline constexpr uint8_t kVisibleMapCell = 255;   // a visibility byte that shows its cell

// --- The tags, six bytes each. Every other part is found by scanning from
// the tag before it.
inline constexpr size_t kTagLength = 6;                // letters in every tag
inline constexpr std::string_view kSprTag = "LS_SPR";  // the fixed tag after the map
inline constexpr int32_t kSprTagOffset = 196644;       // where "LS_SPR" must stand
inline constexpr std::string_view kUseTag = "LS_USE";  // ends the unit area
inline constexpr std::string_view kPlrTag = "LS_PLR";  // starts the player section
inline constexpr std::string_view kRegTag = "LS_REG";  // ends the player section

// --- Faiths: the tables of located records are indexed by faith 1-8.
inline constexpr int kFaithCount = 8;  // faiths a record's faith byte (0-7) can name

// --- A city record, one per faith, found between "LS_SPR" and "LS_USE".
inline constexpr uint8_t kCityMarker = 252;            // its first byte
inline constexpr int32_t kCityCheckOffset = 764;       // a byte that holds kCityCheckValue
inline constexpr uint8_t kCityCheckValue = 4;          // what the check byte holds
inline constexpr int32_t kCityFaithOffset = 48;        // the faith byte (0-7; more names none)
inline constexpr int kMaxCities = kFaithCount;         // records after the eighth are not looked at
inline constexpr int32_t kCityNameOffset = 4;          // the name, zero-terminated unless it fills
inline constexpr int kCityNameLength = 20;             // the longest name
inline constexpr int32_t kCityLevelOffset = 144;       // the city level, one byte
inline constexpr int32_t kCityUnassignedOffset = 156;  // the unassigned followers, 16 bits
// The other follower counts, one byte each, kCityFollowerSpacing apart:
// Market, Temple, Tavern and Magistrate.
inline constexpr int32_t kCityMarketOffset = 224;    // the first of them, the Market's
inline constexpr int32_t kCityFollowerSpacing = 68;  // from one count to the next
inline constexpr int kCityFollowerBytes = 4;         // counts from the Market's on
// The follower count k places after the Market's (0 for the Market).
constexpr int32_t CityFollowerOffset(int k) { return kCityMarketOffset + kCityFollowerSpacing * k; }
inline constexpr int32_t kLastCityFieldOffset =
    CityFollowerOffset(kCityFollowerBytes - 1);  // the last byte the editor touches

// --- A building record, 32 of them between "LS_SPR" and "LS_USE": eight
// groups of four consecutive records, each group a faith's buildings, the
// faith named by the group's first record (the scan says which record fills
// which building's slot).
inline constexpr int kBuildingCount = 4;         // records in a group, buildings of a faith
inline constexpr int kTrainedBuildingCount = 3;  // buildings with a training value
inline constexpr int kMaxBuildings = kBuildingCount * kFaithCount;  // records looked for
inline constexpr uint8_t kBuildingMarker = 68;        // its first byte; the byte after it is 0
inline constexpr int32_t kBuildingCheckBehind = 7;    // bytes before the marker to the check byte
inline constexpr uint8_t kBuildingCheckValue = 2;     // what the check byte holds
inline constexpr int32_t kBuildingMinDistance = 111;  // the least distance from the record before
inline constexpr int32_t kBuildingFaithOffset = 12;   // the faith byte of a group's first record
inline constexpr int32_t kBuildingLevelOffset = 20;   // the stored level, one byte
// A record's training value (16 bits) lies this far before the next record's
// marker ...
inline constexpr int32_t kTrainingBeforeNextMarker = 31;
// ... and the last record's this far after its own marker: the same place as
// for the others when records follow each other every 112 bytes.
inline constexpr int32_t kLastTrainingOffset = 81;

// --- A character record in the unit area (from "LS_SPR" to "LS_USE"),
// relative to the first byte of its name, which a zero byte ends.
inline constexpr int32_t kClassCodeOffset = -52;       // the class code, one byte
inline constexpr int32_t kHitPointsOffset = -48;       // hit points, one byte
inline constexpr int32_t kExperienceLowOffset = -35;   // experience, 16 bits
inline constexpr int32_t kExperienceHighOffset = -34;  // experience's high byte

// --- An artifact slot near a character record, relative to its code byte
// (160 + the artifact's number).
inline constexpr int32_t kArtifactSearchLength = 2000;  // slots begin this close after the name
inline constexpr int kArtifactFirstZeroRun = 1;         // +1 to +7 are 0
inline constexpr int kArtifactCheckByte = 8;            // neither 0 nor 255
inline constexpr int kArtifactSecondZeroRun = 9;        // +9 to +14 are 0
inline constexpr int kArtifactZerosEnd = 15;            // the byte after the second run
// A slot whose byte 18 holds 128 is the only match, whatever came before it.
inline constexpr int kArtifactSoleSlotByte = 18;
inline constexpr uint8_t kArtifactSoleSlotMark = 128;

// --- The player's resource block, hung on a name in the player section
// (from "LS_PLR" to "LS_REG").
// The first name byte looked at lies this far past "LS_PLR" (past the tag and
// the byte after it).
inline constexpr int64_t kResourceNameSearchStart = 7;
inline constexpr size_t kShortestResourceName = 2;  // name characters in a run that counts
inline constexpr std::array<int32_t, 2> kResourceZeroChecks = {-280, -276};  // bytes that hold 0
inline constexpr std::array<int32_t, 2> kResourceOneChecks = {35, 39};       // bytes that hold 1
// The four 16-bit counters in file order, numbered as the screen lists them.
enum ResourceCounter { kAle = 1, kFame = 2, kGold = 3, kCrystals = 4 };
inline constexpr int32_t kAleOffset = -103;     // the lowest counter, from the name
inline constexpr int32_t kCounterSpacing = 12;  // from one counter to the next

}  // namespace sgedit
