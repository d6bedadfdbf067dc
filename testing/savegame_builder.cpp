// SPDX-License-Identifier: MIT

#include "testing/savegame_builder.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace sgedit::testing {
namespace {

// Builds synthetic saved games in memory, byte by byte. An image is first filled with zeros,
// marker-free bytes or seeded pseudo-random bytes; the Place functions then overwrite parts of it
// at fixed offsets from a marker, name or tag. The records and blocks clear their own span before
// writing fields, so filler can't show through, and a later placement wins over an earlier one.
// BuildStandardGame lays out a whole game from these pieces and returns the offsets it used beside
// the image. Writing a byte past the end throws, while clearing stops there.
uint64_t NextRandom(uint64_t& state) {
  // xorshift64*: fast, and the same bytes for the same seed everywhere.
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 2685821657736338717ULL;
}

bool IsMarkerOrNameByte(uint8_t b) {
  return b == 'L' || b == 252 || b == 68 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') ||
         b == ' ' || b == '_' || b == '-' || b == '\'';
}

// Expects bytes to be all zero already, as the constructor leaves them, since kZeros writes
// nothing.
void Fill(std::vector<uint8_t>& bytes, Filler filler, uint64_t seed) {
  switch (filler) {
    case Filler::kZeros:
      break;
    case Filler::kNonMatching: {
      std::array<uint8_t, 256> pattern{};
      size_t n = 0;
      for (int b = 1; b < 256; ++b) {
        if (!IsMarkerOrNameByte(static_cast<uint8_t>(b))) pattern[n++] = static_cast<uint8_t>(b);
      }
      // Of the values 1 to 255, 198 pass the test. As 7 shares no factor with 198, the steps visit
      // all of them before the sequence repeats.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = pattern[(i * 7) % n];
      break;
    }
    case Filler::kRandom: {
      // The added 1 keeps seed 0 from giving state 0, which the shifts and xors could never leave.
      uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
      for (size_t i = 0; i < bytes.size(); i += 8) {
        const uint64_t r = NextRandom(state);
        // Taking the bytes out by shifts gives the same file on any byte order; the second
        // condition handles a size that is no multiple of 8.
        for (size_t k = 0; k < 8 && i + k < bytes.size(); ++k) bytes[i + k] = (r >> (8 * k)) & 0xFF;
      }
      break;
    }
  }
}

}  // namespace

SaveGameImage::SaveGameImage(size_t size, Filler filler, uint64_t seed) : bytes_(size, 0) {
  Fill(bytes_, filler, seed);
}

void SaveGameImage::PutWord(size_t offset, uint16_t value) {
  PutByte(offset, static_cast<uint8_t>(value & 0xFF));
  PutByte(offset + 1, static_cast<uint8_t>(value >> 8));
}

// Writes no terminator: a name ends in a zero only because its surroundings were cleared first.
void SaveGameImage::PutText(size_t offset, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) PutByte(offset + i, static_cast<uint8_t>(text[i]));
}

void SaveGameImage::Zero(size_t offset, size_t length) {
  for (size_t i = 0; i < length && offset + i < bytes_.size(); ++i) bytes_[offset + i] = 0;
}

void SaveGameImage::WriteTo(const std::string& path) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes_.data()), static_cast<std::streamsize>(size()));
  // A file that could not be opened leaves the stream failed, so this check covers that as well.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void PlaceTag(SaveGameImage& image, size_t offset, std::string_view tag) {
  image.PutText(offset, tag);
}

// Marker 252 and the 4 at +764 are what ReferenceScan tests to accept a city. The follower bytes
// land at +224, +292, +360 and +428.
void PlaceCityRecord(SaveGameImage& image, size_t marker, const CityRecord& city) {
  image.Zero(marker, kCityRecordSpan);
  image.PutByte(marker, 252);
  image.PutText(marker + 4, city.name.substr(0, 20));
  image.PutByte(marker + 48, city.faith_byte);
  image.PutByte(marker + 144, city.level);
  image.PutWord(marker + 156, city.unassigned);
  for (size_t i = 0; i < city.followers.size(); ++i) {
    image.PutByte(marker + 224 + 68 * i, city.followers[i]);
  }
  image.PutByte(marker + 764, 4);
}

void PlaceBuildingRecord(SaveGameImage& image, size_t marker, const BuildingRecord& building) {
  // Clears from marker - 8 up to marker + 103, so records 112 bytes apart clear adjoining spans
  // without touching each other. The marker must be at least 8.
  image.Zero(marker - 8, kBuildingRecordSpacing);
  image.PutByte(marker - 7, 2);
  image.PutByte(marker, 68);
  image.PutByte(marker + 1, 0);
  image.PutByte(marker + 12, building.faith_byte);
  image.PutByte(marker + 20, building.level);
  // With the next marker at +112, this is also 31 bytes before it, where ReferenceScan looks for
  // the training value of any record but the last.
  image.PutWord(marker + 81, building.training);
}

void PlaceArtifactSlot(SaveGameImage& image, size_t offset, uint8_t code) {
  image.Zero(offset, 15);
  image.PutByte(offset, code);
  image.PutByte(offset + 8, 1);
}

// The fields lie before the name, so name_pos must be at least 60. With artifacts, a name may have
// up to 59 bytes: its closing zero then sits just before the first slot at +60.
void PlaceCharacter(SaveGameImage& image, size_t name_pos, const Character& character) {
  image.Zero(name_pos - 60, 60 + character.name.size() + 1);
  image.PutByte(name_pos - 52, character.class_code);
  image.PutByte(name_pos - 48, character.hit_points);
  image.PutWord(name_pos - 35, character.experience);
  image.PutText(name_pos, character.name);
  image.PutByte(name_pos + character.name.size(), 0);
  for (size_t i = 0; i < character.artifact_codes.size(); ++i) {
    PlaceArtifactSlot(image, name_pos + kFirstArtifactSlot + kArtifactSlotSpacing * i,
                      character.artifact_codes[i]);
  }
}

// Clears 300 bytes before the name and 60 from it on. The counters go to -103, -91, -79 and -67; a
// name longer than 35 bytes would be overwritten by the 1 at +35.
void PlaceResourceBlock(SaveGameImage& image, size_t name_pos, const ResourceBlock& block) {
  image.Zero(name_pos - 300, 360);
  for (size_t j = 0; j < block.counters.size(); ++j) {
    image.PutWord(name_pos - 103 + 12 * j, block.counters[j]);
  }
  image.PutText(name_pos, block.name);
  image.PutByte(name_pos + 35, 1);
  image.PutByte(name_pos + 39, 1);
}

SaveGameImage TagsOnlyGame(size_t use_tag) {
  // The extra 1000 bytes leave room for the two tags behind use_tag: 300000 gives a file of 301000
  // bytes.
  SaveGameImage image(std::max<size_t>(256 * 1024, use_tag + 1000));
  PlaceTag(image, kSprTag, "LS_SPR");
  PlaceTag(image, use_tag, "LS_USE");
  PlaceTag(image, use_tag + 10, "LS_PLR");
  PlaceTag(image, use_tag + 20, "LS_REG");
  return image;
}

StandardGame BuildStandardGame(const GameOptions& options) {
  if (options.size < 256 * 1024) throw std::invalid_argument("a standard game needs 256 KiB");
  StandardGame game{SaveGameImage(options.size, options.filler, options.seed), {}};
  SaveGameImage& image = game.image;
  GameLayout& layout = game.layout;

  // The map: every cell hidden (first byte 0) over a terrain pattern.
  for (size_t k = 0; k < kMapCells; ++k) {
    // The 16384 cells of 4 bytes end exactly at 196644, where "LS_SPR" begins.
    const size_t cell = kMapStart + 4 * k;
    image.PutByte(cell, 0);
    image.PutByte(cell + 1, static_cast<uint8_t>(1 + k % 7));
    image.PutByte(cell + 2, static_cast<uint8_t>(k & 0x3F));
    image.PutByte(cell + 3, static_cast<uint8_t>(k >> 8));
  }
  PlaceTag(image, kSprTag, "LS_SPR");

  std::vector<Character> party = options.characters;
  if (party.empty()) {
    party = {
        {"Aldric", 29, 40, 1200, {161 + 9, 161 + 55}},   // Human Warrior
        {"Morwen", 0, 25, 800, {161 + 63}},              // Dark Elf Mage
        {"Thorin Oakbeard", 85, 60, 31000, {161 + 18}},  // Dwarf Warrior
        {"Sylwen", 14, 18, 150, {}},                     // Elf Mage
    };
  }
  layout.use_tag = options.size - 8192;
  constexpr size_t kCharacterSpacing = 2500;
  // The default party of four needs 10000 + 1000 + 6400 + 200 + 3584 = 21184 bytes.
  const size_t parts_span = kCharacterSpacing * party.size() + 1000 + kCityRecordSpan * 8 + 200 +
                            kBuildingRecordSpacing * 32;
  constexpr size_t kFirstCharacter = 200000;
  // Last, they leave room for a character whose name ends right before "LS_USE".
  const size_t first_character =
      options.parts_last
          ? std::max(kFirstCharacter, layout.use_tag - std::min(layout.use_tag, parts_span + 1000))
          : kFirstCharacter;
  // In a 256 KiB game with parts_last, "LS_USE" is at 253952 and the default party starts at
  // 231768. The inner minimum stops the unsigned subtraction from wrapping, and the outer maximum
  // keeps the parts behind "LS_SPR".
  for (size_t i = 0; i < party.size(); ++i) {
    const size_t name_pos = first_character + kCharacterSpacing * i;
    PlaceCharacter(image, name_pos, party[i]);
    layout.character_names.push_back(name_pos);
  }

  static const std::array<const char*, 8> kCityNames = {
      "Silverwood", "Gloomhold", "Highcastle", "Ravenscar",
      "Emberfall",  "Tidewater", "Stonehelm",  "Skyreach",
  };
  const size_t first_city = first_character + kCharacterSpacing * party.size() + 1000;
  for (uint8_t f = 0; f < 8; ++f) {
    const size_t marker = first_city + kCityRecordSpan * f;
    PlaceCityRecord(image, marker,
                    {f,
                     kCityNames[f],
                     static_cast<uint8_t>(1 + f % 3),
                     static_cast<uint16_t>(100 + 10 * f),
                     {static_cast<uint8_t>(f % 8), 2, 3, static_cast<uint8_t>(1 + f % 4)}});
    layout.city_markers[f] = marker;
  }

  const size_t first_building = first_city + kCityRecordSpan * 8 + 200;
  for (size_t i = 0; i < 32; ++i) {
    const size_t marker = first_building + kBuildingRecordSpacing * i;
    // Four records in a row share a faith: record 5 is in group 1, so it gets faith byte 0, level
    // 1 and training 1185.
    const uint8_t faith = kBuildingGroupFaiths[i / 4];
    PlaceBuildingRecord(image, marker,
                        {faith, static_cast<uint8_t>(i % 4), static_cast<uint16_t>(1000 + 37 * i)});
    layout.building_markers[i] = marker;
  }

  layout.plr_tag = layout.use_tag + 2000;
  layout.reg_tag = layout.use_tag + 4000;
  // The records must end before "LS_USE", or the clearing below would wipe some of them.
  if (first_building + kBuildingRecordSpacing * 32 >= layout.use_tag) {
    throw std::invalid_argument("the game is too small for its characters");
  }
  // Must come before the tags are placed. It removes filler from "LS_USE" through the six bytes of
  // "LS_REG", so no chance match can stand between the tags.
  image.Zero(layout.use_tag, layout.reg_tag + 6 - layout.use_tag);
  PlaceTag(image, layout.use_tag, "LS_USE");
  PlaceTag(image, layout.plr_tag, "LS_PLR");
  // The block clears from 100 to 459 bytes after "LS_PLR", which spares that tag and stays well
  // short of "LS_REG".
  layout.resource_name = layout.plr_tag + 400;
  PlaceResourceBlock(image, layout.resource_name, {options.player, {1500, 300, 12000, 250}});
  PlaceTag(image, layout.reg_tag, "LS_REG");
  return game;
}

}  // namespace sgedit::testing
