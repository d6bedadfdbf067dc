// SPDX-License-Identifier: MIT
// The game's fixed vocabulary: faith names, class names and the class codes a
// character record stores, and the artifact names in sorted order with the
// artifact number of each.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sgedit {

inline constexpr int kNamedFaiths = 8;
inline constexpr int kClassesPerFaith = 6;
inline constexpr int kArtifactCount = 95;
// The entry after the last artifact name: 23 blanks, the width of the longest
// name, for the one place of the artifact lists that shows no artifact.
inline constexpr int kBlankArtifactEntry = kArtifactCount + 1;
inline constexpr int kArtifactNameWidth = 23;
// The byte a saved game stores for artifact number n is kArtifactCodeBase + n.
inline constexpr int kArtifactCodeBase = 160;

// Indexed from 1 as the game numbers faiths (1 Life ... 8 Air), classes (1-6,
// 4-6 the lords) and sorted artifact positions (1-95); element 0 of every
// dimension stays empty.
struct NameTables {
  std::array<std::string, kNamedFaiths + 1> FaithNames;
  std::array<std::array<std::string, kClassesPerFaith + 1>, kNamedFaiths + 1> ClassNames;
  std::array<std::array<int16_t, kClassesPerFaith + 1>, kNamedFaiths + 1> ClassCodes{};
  // 1-95 in ascending byte order; 96 is the blank entry.
  std::array<std::string, kBlankArtifactEntry + 1> ArtifactNames;
  // The artifact number of the name at the same position of ArtifactNames.
  std::array<int16_t, kArtifactCount + 1> ArtifactNumbers{};

  bool operator==(const NameTables&) const = default;
};

// Overwrites every table from the fixed definitions, so each call leaves the
// same content.
void BuildNameTables(NameTables& tables);

}  // namespace sgedit
