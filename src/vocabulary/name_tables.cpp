// SPDX-License-Identifier: MIT

#include "vocabulary/name_tables.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace sgedit {
namespace {

// Keeps the game's fixed names and codes in constant arrays and fills a NameTables from them. The
// arrays count from 0 and the tables from 1, so BuildNameTables shifts every index by one. Classes
// are tied to their faith by position alone, so the rows of kClasses must stay in the order of
// kFaithNames. Artifacts are paired with their numbers, sorted by name and split again into two
// parallel arrays, so a position in the sorted list still leads to the artifact number.
struct ClassEntry {
  const char* name;
  // Zero is a real code (Dark Elf Mage), so a 0 in ClassCodes does not by itself mark an unused
  // element; the index has to tell.
  int16_t code;
};

// The position is the faith number less one: "Life" at 0 becomes faith 1. An entry left out would
// still compile but leave a null pointer at the end, which BuildNameTables must not assign to a
// std::string.
constexpr std::array<const char*, kNamedFaiths> kFaithNames = {
    "Life", "Death", "Order", "Chaos", "Fire", "Water", "Earth", "Air",
};

// The game's own codes: they follow no formula (Life's Warrior Lord is 116),
// and the lords' codes come in a different order in different faiths.
constexpr std::array<std::array<ClassEntry, kClassesPerFaith>, kNamedFaiths> kClasses = {{
    {{{"Elf Mage", 14},
      {"Elf Warrior", 15},
      {"Elf Thief", 16},
      {"Mage Lord", 27},
      {"Warrior Lord", 116},
      {"Thief Lord", 26}}},
    {{{"Dark Elf Mage", 0},
      {"Dark Elf Paladin", 1},
      {"Dark Elf Thief", 2},
      {"Mage Lord", 13},
      {"Warrior Lord", 11},
      {"Thief Lord", 12}}},
    {{{"Human Mage", 28},
      {"Human Warrior", 29},
      {"Human Thief", 30},
      {"Mage Lord", 41},
      {"Warrior Lord", 39},
      {"Thief Lord", 40}}},
    {{{"Barbarian Mage", 42},
      {"Barbarian Warrior", 43},
      {"Barbarian Thief", 44},
      {"Mage Lord", 53},
      {"Warrior Lord", 54},
      {"Thief Lord", 55}}},
    {{{"Fire Giant Mage", 56},
      {"Fire Giant Warrior", 57},
      {"Dwarf Thief", 58},
      {"Mage Lord", 67},
      {"Warrior Lord", 68},
      {"Thief Lord", 69}}},
    {{{"Amazon Mage", 70},
      {"Amazon Warrior", 71},
      {"Amazon Thief", 72},
      {"Mage Lord", 81},
      {"Warrior Lord", 82},
      {"Thief Lord", 83}}},
    {{{"Gnome Mage", 84},
      {"Dwarf Warrior", 85},
      {"Halfling Thief", 86},
      {"Mage Lord", 95},
      {"Earth Lord Warrior", 96},
      {"Thief Lord", 97}}},
    {{{"Storm Giant Mage", 98},
      {"Storm Giant Warrior", 99},
      {"Fairy Thief", 100},
      {"Mage Lord", 109},
      {"Warrior Lord", 110},
      {"Thief Lord", 111}}},
}};

// By artifact number, exactly as the game stores them. A trailing asterisk
// marks a greater artifact and is an ordinary character of the name.
constexpr std::array<const char*, kArtifactCount> kArtifactNames = {
    "Thunderblade*",            // 1
    "Feather Chain Mail",       // 2
    "Kapelke's Ring",           // 3
    "Staff of Asphyxiation*",   // 4
    "Ring of Four Winds",       // 5
    "Eyes of the Hawk",         // 6
    "Bow of Quall*",            // 7
    "Pixie Dust",               // 8
    "Aramoug's Amulet",         // 9
    "Sword of Flames*",         // 10
    "Ring of Brimstone",        // 11
    "Dragonscale Armor",        // 12
    "Staff of Incineration*",   // 13
    "Eternal Flame",            // 14
    "Ring of Embers",           // 15
    "Spitfire*",                // 16
    "Ring of Dancing Flame",    // 17
    "Borchert's Torch",         // 18
    "Axe of Mauling*",          // 19
    "Crystal Ring",             // 20
    "Obsidian Plate",           // 21
    "Gordar's Staff",           // 22
    "Stone Ring",               // 23
    "Crystalmight",             // 24
    "Bow of Balladine*",        // 25
    "Ring of Entanglment",      // 26
    "Luckstone",                // 27
    "Tidalblade*",              // 28
    "Coral Shield",             // 29
    "Sharktooth",               // 30
    "Staff of Drowning*",       // 31
    "Rocca's Chalice",          // 32
    "Ring of Elements",         // 33
    "Blowgun of the*",          // 34
    "Ring of Shelter",          // 35
    "Amulet of Persuasion",     // 36
    "Guardian*",                // 37
    "Armor of Inspiration",     // 38
    "Shield of Righteousness",  // 39
    "Staff of Enlightenment",   // 40
    "Ring of Productivity*",    // 41
    "Amulet of Control",        // 42
    "Crossbow of Balance*",     // 43
    "Ring of Coincidence",      // 44
    "Amulet of Order",          // 45
    "Axe of Chaos*",            // 46
    "Amulet of Indecision",     // 47
    "Helm of Asymmetry",        // 48
    "Polymorph Self*",          // 49
    "Amulet of Illusion",       // 50
    "Ring of Anything",         // 51
    "Amulet of Fate*",          // 52
    "Ring of Mazes",            // 53
    "Chakram of Entropy",       // 54
    "Staff of Light*",          // 55
    "Elven Chainmail",          // 56
    "Ring of Healing",          // 57
    "Resurrection Staff*",      // 58
    "Chalice of Life",          // 59
    "Ring of Arcana",           // 60
    "Bow of Bakal*",            // 61
    "Ring of Redemption",       // 62
    "Amulet of Revelation",     // 63
    "Balkoth's Scythe*",        // 64
    "Soul Stealer*",            // 65
    "Ebony Plate of the Void",  // 66
    "Ring of Leeches",          // 67
    "Staff of Animation*",      // 68
    "Ring of Azz'taroth",       // 69
    "Lich Cloak",               // 70
    "Life Stealing Blade*",     // 71
    "Amulet of Poison",         // 72
    "Ashes of Infestation",     // 73
    "Stormbreaker",             // 74
    "Burning Blade",            // 75
    "Swift Axe",                // 76
    "Ice Sword",                // 77
    "Sword of Quality",         // 78
    "Peace Maker",              // 79
    "Great Axe",                // 80
    "Darkblade",                // 81
    "Cloudstaff",               // 82
    "Flameshaft",               // 83
    "Goldenrod",                // 84
    "Waterstaff",               // 85
    "Ring of Protection",       // 86
    "Healthbringer",            // 87
    "Amulet of Chance",         // 88
    "Shadowstaff",              // 89
    "Faerie Ring",              // 90
    "Flint Ring",               // 91
    "Reed Bow",                 // 92
    "Aqua Ring",                // 93
    "Amulet of Defence",        // 94
    "Ring of Marksmanship",     // 95
};

}  // namespace

// Works from the constant arrays alone and reads nothing from the tables passed in, so it can be
// called on tables already filled.
void BuildNameTables(NameTables& tables) {
  // Empties what the loops below never write, namely element 0 of every dimension, so leftovers
  // from earlier use cannot make two builds compare unequal.
  tables = NameTables{};
  for (int f = 1; f <= kNamedFaiths; ++f) {
    tables.FaithNames[f] = kFaithNames[f - 1];
    for (int c = 1; c <= kClassesPerFaith; ++c) {
      // For f = 2 and c = 4 this reads kClasses[1][3], the Death faith's "Mage Lord" with code 13.
      // The lord names recur from faith to faith, so a class name identifies a class only together
      // with its faith, while the codes are all different.
      tables.ClassNames[f][c] = kClasses[f - 1][c - 1].name;
      tables.ClassCodes[f][c] = kClasses[f - 1][c - 1].code;
    }
  }

  // std::string compares its bytes as unsigned values, a shorter name before
  // a longer one it begins: the order the artifact lists show. The names are
  // all different, so the order is unique.
  std::vector<std::pair<std::string, int16_t>> artifacts;
  artifacts.reserve(kArtifactCount);
  for (int n = 1; n <= kArtifactCount; ++n) {
    // The number is attached before the sort, because afterwards the position no longer tells it.
    // The first pair is "Thunderblade*" with 1.
    artifacts.emplace_back(kArtifactNames[n - 1], static_cast<int16_t>(n));
  }
  // Pairs compare by name first and would turn to the number only for equal names. "Amulet of
  // Chance" (88) comes first and "Amulet of Control" (42) second.
  std::sort(artifacts.begin(), artifacts.end());
  for (int k = 1; k <= kArtifactCount; ++k) {
    // Moving the name out leaves the number in the same pair untouched, so the next line can still
    // read it. After the first round, position 1 holds "Amulet of Chance" and 88.
    tables.ArtifactNames[k] = std::move(artifacts[k - 1].first);
    // With the base of 160 the stored byte for 88 is 248. The highest number, 95, gives 255, the
    // most a byte can hold, so the numbering has no room to grow.
    tables.ArtifactNumbers[k] = artifacts[k - 1].second;
  }
  // ArtifactNumbers ends at index 95 and has no element for this entry, so code that walks the
  // names up to 96 must not look up a number there. The parentheses matter too: braces would make
  // a string of two characters instead of 23 blanks.
  tables.ArtifactNames[kBlankArtifactEntry] = std::string(kArtifactNameWidth, ' ');
}

}  // namespace sgedit
