// SPDX-License-Identifier: MIT
// Builds saved games from the parts of the format the editor knows: the map
// cells, the "LS_SPR" tag at its fixed place, characters, city and building
// records, the "LS_USE", "LS_PLR" and "LS_REG" tags, the resource block and
// artifact slots.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sgedit::testing {

enum class Filler {
  kZeros,
  // Bytes that never equal a marker ('L', 252, 68) or a name character.
  kNonMatching,
  // Pseudo-random bytes: many marker candidates, as in a real file.
  kRandom,
};

class SaveGameImage {
 public:
  explicit SaveGameImage(size_t size, Filler filler = Filler::kZeros, uint64_t seed = 1);

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  uint8_t At(size_t offset) const { return bytes_.at(offset); }

  void PutByte(size_t offset, uint8_t value) { bytes_.at(offset) = value; }
  // Low byte first.
  void PutWord(size_t offset, uint16_t value);
  void PutText(size_t offset, std::string_view text);
  void Zero(size_t offset, size_t length);
  void Truncate(size_t size) { bytes_.resize(size); }

  void WriteTo(const std::string& path) const;

 private:
  std::vector<uint8_t> bytes_;
};

inline constexpr size_t kMapStart = 131108;
inline constexpr size_t kMapCells = 16384;
inline constexpr size_t kSprTag = 196644;

struct CityRecord {
  uint8_t faith_byte = 0;
  std::string name;
  uint8_t level = 1;
  uint16_t unassigned = 0;
  std::array<uint8_t, 4> followers{};  // Market, Temple, Tavern, Magistrate
};

struct BuildingRecord {
  uint8_t faith_byte = 0;
  uint8_t level = 0;
  uint16_t training = 0;  // stored 81 bytes after the marker
};

struct Character {
  std::string name;
  uint8_t class_code = 0;
  uint8_t hit_points = 0;
  uint16_t experience = 0;
  std::vector<uint8_t> artifact_codes;  // one slot each, from 60 bytes after the name
};

struct ResourceBlock {
  std::string name;
  std::array<uint16_t, 4> counters{};  // Ale, Fame, Gold, Crystals
};

inline constexpr size_t kCityRecordSpan = 800;
inline constexpr size_t kBuildingRecordSpacing = 112;
inline constexpr size_t kFirstArtifactSlot = 60;
inline constexpr size_t kArtifactSlotSpacing = 20;

void PlaceTag(SaveGameImage& image, size_t offset, std::string_view tag);
void PlaceCityRecord(SaveGameImage& image, size_t marker, const CityRecord& city);
void PlaceBuildingRecord(SaveGameImage& image, size_t marker, const BuildingRecord& building);
// An artifact slot whose code byte is at offset.
void PlaceArtifactSlot(SaveGameImage& image, size_t offset, uint8_t code);
void PlaceCharacter(SaveGameImage& image, size_t name_pos, const Character& character);
void PlaceResourceBlock(SaveGameImage& image, size_t name_pos, const ResourceBlock& block);

// A file of zeros holding only its four tags: "LS_SPR" at its place,
// "LS_USE" at use_tag, "LS_PLR" and "LS_REG" 10 and 20 bytes after it.
SaveGameImage TagsOnlyGame(size_t use_tag);

// Where a standard game put its parts.
struct GameLayout {
  std::vector<size_t> character_names;
  std::array<size_t, 8> city_markers{};       // in file order
  std::array<size_t, 32> building_markers{};  // in file order
  size_t use_tag = 0;
  size_t plr_tag = 0;
  size_t reg_tag = 0;
  size_t resource_name = 0;
};

struct GameOptions {
  size_t size = 256 * 1024;  // at least 256 KiB; the tags lie in its last 8 KiB
  Filler filler = Filler::kZeros;
  uint64_t seed = 1;
  std::vector<Character> characters;  // empty: a small default party
  std::string player = "Arwen Stormhand";
  // The characters and records right before the tags instead of after
  // "LS_SPR", so that the filler comes first and a scan meets it before any
  // record.
  bool parts_last = false;
};

// Characters, eight cities in faith order and 32 building records every 112
// bytes (groups of four in a mixed faith order), all after "LS_SPR" or all
// right before the tags; the tags near the end and the player's resource
// block between "LS_PLR" and "LS_REG".
struct StandardGame {
  SaveGameImage image;
  GameLayout layout;
};
StandardGame BuildStandardGame(const GameOptions& options = {});

// The faith byte of each group of four building records, in file order.
inline constexpr std::array<uint8_t, 8> kBuildingGroupFaiths = {3, 0, 5, 1, 7, 2, 6, 4};

}  // namespace sgedit::testing
