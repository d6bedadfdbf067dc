// SPDX-License-Identifier: MIT

#include "vocabulary/name_tables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace sgedit {
namespace {

NameTables Built() {
  NameTables tables;
  BuildNameTables(tables);
  return tables;
}

// The sorted position of an artifact name; 0 when it is not in the table.
int PositionOf(const NameTables& tables, const std::string& name) {
  // Artifacts start at entry 1, which leaves 0 free to mean "not found".
  for (int k = 1; k <= kArtifactCount; ++k) {
    if (tables.ArtifactNames[k] == name) return k;
  }
  return 0;
}

// The name of an artifact number, wherever the sort put it.
std::string NameOfNumber(const NameTables& tables, int number) {
  // ArtifactNumbers and ArtifactNames run in parallel: the index where the number is found is also
  // that of its name. An unknown number gives an empty string.
  for (int k = 1; k <= kArtifactCount; ++k) {
    if (tables.ArtifactNumbers[k] == number) return tables.ArtifactNames[k];
  }
  return "";
}

// Checks the whole order by number, then both ends by code and name, then a few neighbouring
// spellings. The copy starts at begin() + 1 because entry 0 holds no artifact.
TEST(NameTablesTest, ArtifactsAreSortedByUnsignedBytesCarryingTheirNumbers) {
  const NameTables tables = Built();
  const std::vector<int16_t> expected = {
      88, 42, 94, 52, 50, 47, 45, 36, 72, 63, 93, 9,  38, 73, 46, 19, 64, 34, 18,
      61, 25, 7,  75, 54, 59, 82, 29, 43, 20, 24, 81, 12, 66, 56, 14, 6,  90, 2,
      83, 91, 84, 22, 80, 37, 87, 48, 77, 3,  70, 71, 27, 21, 79, 8,  49, 92, 58,
      51, 60, 69, 11, 44, 17, 33, 15, 26, 5,  57, 67, 95, 53, 41, 86, 62, 35, 32,
      89, 30, 39, 65, 16, 68, 4,  31, 40, 13, 55, 23, 74, 76, 10, 78, 1,  28, 85};
  EXPECT_EQ(std::vector<int16_t>(tables.ArtifactNumbers.begin() + 1, tables.ArtifactNumbers.end()),
            expected);

  // Sorted position -> the code the saved game stores for that artifact.
  const struct {
    int position;
    int code;
    const char* name;
  } ends[] = {
      {1, 248, "Amulet of Chance"},      {2, 202, "Amulet of Control"},
      {3, 254, "Amulet of Defence"},     {4, 212, "Amulet of Fate*"},
      {70, 255, "Ring of Marksmanship"}, {93, 161, "Thunderblade*"},
      {94, 188, "Tidalblade*"},          {95, 245, "Waterstaff"},
  };
  for (const auto& e : ends) {
    // The stored code is the base plus the artifact's number, not its sorted position. Position 1
    // holds number 88, and 160 + 88 = 248; position 70 holds 95, which gives 255, the largest
    // value a byte can hold.
    EXPECT_EQ(kArtifactCodeBase + tables.ArtifactNumbers[e.position], e.code) << e.position;
    EXPECT_EQ(tables.ArtifactNames[e.position], e.name) << e.position;
  }

  // A blank sorts before a letter; a name's first differing byte decides.
  const struct {
    // "Crystal Ring" and "Crystalmight" first differ at the eighth byte, where a blank (0x20) is
    // lower than "m" (0x6D). The other two pairs are decided by "q" against "r" and "r" against
    // "z".
    const char* before;
    const char* after;
  } pairs[] = {
      {"Crystal Ring", "Crystalmight"},
      {"Aqua Ring", "Aramoug's Amulet"},
      {"Ring of Arcana", "Ring of Azz'taroth"},
  };
  for (const auto& p : pairs) {
    const int before = PositionOf(tables, p.before);
    const int after = PositionOf(tables, p.after);
    // A missing name has position 0, which would pass the less-than check below as if it sorted
    // first, so both names must be found before they are compared.
    ASSERT_NE(before, 0) << p.before;
    ASSERT_NE(after, 0) << p.after;
    EXPECT_LT(before, after) << p.before << " / " << p.after;
  }
}

TEST(NameTablesTest, ArtifactNamesAreTheGamesOwnTextsAndFitTheirColumn) {
  const NameTables tables = Built();
  // Spelt as the game stores them, misspellings included.
  const struct {
    int number;
    const char* name;
  } names[] = {
      {2, "Feather Chain Mail"},  {26, "Ring of Entanglment"},  {34, "Blowgun of the*"},
      {20, "Crystal Ring"},       {24, "Crystalmight"},         {64, "Balkoth's Scythe*"},
      {69, "Ring of Azz'taroth"}, {73, "Ashes of Infestation"},
  };
  // Looked up by number, so these checks hold wherever the sort puts a name.
  for (const auto& n : names) EXPECT_EQ(NameOfNumber(tables, n.number), n.name) << n.number;

  // A set drops repeats, so its size equals the artifact count only when no two artifacts share a
  // name. PositionOf relies on that, since it stops at the first match.
  std::set<std::string> distinct;
  size_t longest = 0;
  for (int k = 1; k <= kArtifactCount; ++k) {
    distinct.insert(tables.ArtifactNames[k]);
    longest = std::max(longest, tables.ArtifactNames[k].size());
  }
  EXPECT_EQ(distinct.size(), static_cast<size_t>(kArtifactCount));
  // Equality, not an upper bound: the column must be exactly as wide as the longest name, so a
  // change to either one alone that breaks the match fails here.
  EXPECT_EQ(longest, static_cast<size_t>(kArtifactNameWidth));
  EXPECT_EQ(tables.ArtifactNames[kBlankArtifactEntry], std::string(23, ' '));
  EXPECT_EQ(tables.ArtifactNames[0], "");
  EXPECT_EQ(tables.ArtifactNumbers[0], 0);
}

TEST(NameTablesTest, FaithsAndClassesCarryTheGamesCodes) {
  const NameTables tables = Built();
  EXPECT_EQ(std::vector<std::string>(tables.FaithNames.begin() + 1, tables.FaithNames.end()),
            (std::vector<std::string>{"Life", "Death", "Order", "Chaos", "Fire", "Water", "Earth",
                                      "Air"}));
  // Names and codes share the same pair of indexes, both counted from 1. A class name alone does
  // not settle the code: "Warrior Lord" is 116 under faith 1 but 39 under faith 3.
  const struct {
    int faith;
    int class_index;
    const char* name;
    int16_t code;
  } classes[] = {
      {1, 1, "Elf Mage", 14},         {1, 5, "Warrior Lord", 116},
      {1, 6, "Thief Lord", 26},       {2, 1, "Dark Elf Mage", 0},
      {2, 2, "Dark Elf Paladin", 1},  {2, 4, "Mage Lord", 13},
      {3, 5, "Warrior Lord", 39},     {4, 6, "Thief Lord", 55},
      {5, 3, "Dwarf Thief", 58},      {6, 2, "Amazon Warrior", 71},
      {7, 2, "Dwarf Warrior", 85},    {7, 5, "Earth Lord Warrior", 96},
      {8, 1, "Storm Giant Mage", 98}, {8, 6, "Thief Lord", 111},
  };
  for (const auto& c : classes) {
    EXPECT_EQ(tables.ClassNames[c.faith][c.class_index], c.name) << c.faith << "," << c.class_index;
    EXPECT_EQ(tables.ClassCodes[c.faith][c.class_index], c.code) << c.faith << "," << c.class_index;
  }
  // A record's class code must name one faith and class.
  std::set<int16_t> codes;
  // Code 0 is a real one, the Dark Elf Mage's, so an entry left at zero by mistake would collide
  // with it and make the set too small.
  for (int f = 1; f <= kNamedFaiths; ++f) {
    for (int c = 1; c <= kClassesPerFaith; ++c) codes.insert(tables.ClassCodes[f][c]);
  }
  EXPECT_EQ(codes.size(), static_cast<size_t>(kNamedFaiths * kClassesPerFaith));
}

// The second table starts with wrong values in names, codes and numbers, among them the otherwise
// unused entry 0 and the last artifact position, 95. Building must overwrite them all, and
// building twice must not add to or reorder the result.
TEST(NameTablesTest, EveryBuildLeavesTheSameTables) {
  const NameTables once = Built();
  NameTables again;
  again.FaithNames[3] = "Stale";
  again.ClassCodes[2][1] = 77;
  again.ArtifactNames[1] = "Zzz";
  again.ArtifactNames[0] = "unused";
  again.ArtifactNumbers[95] = 3;
  BuildNameTables(again);
  BuildNameTables(again);
  EXPECT_TRUE(again == once);
}

}  // namespace
}  // namespace sgedit
