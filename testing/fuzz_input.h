// SPDX-License-Identifier: MIT
// The fuzz target's input: which saved games to put into SAVEGAME/ and which
// keys to press, both taken from one string of bytes.
//
//   byte 0     the kind of game, in bits 0-1: 0 raw (the game part is the
//              file), 1-3 the builder's standard game over zeros, random
//              bytes or bytes that match nothing, changed by the game part's
//              mutations; bit 2: a second game, the standard one, as "GAME2";
//              bits 3-7 (s): the standard game's size, 256 KiB when s < 28,
//              else 256 KiB + (s - 27) MiB
//   bytes 1-2  G, little-endian: the length of the game part
//   then       the game part: G bytes, or as many as there are
//   then       the keys: byte b presses KeyChoices()[b % KeyChoices().size()]
//
// A mutation is 4 bytes: op | anchor << 2, a signed 16-bit distance from the
// anchor (low byte first), and a value. The anchors are the places where the
// standard game put its parts (see AnchorsOf). The ops: 0 puts the value, 1
// zeroes value + 1 bytes, 2 cuts the file off there, 3 plants a part chosen
// by the value (see PlantPart). Places outside the file are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "testing/savegame_builder.h"
#include "testing/whole_program_harness.h"

namespace sgedit::testing {

// What the screens act on, each entry one key or a name followed by Enter;
// the frequent keys appear more than once.
const std::vector<std::vector<Key>>& KeyChoices();

// The names of the standard game's party and player, and the one name the
// unit editor refuses.
const std::vector<std::string>& KnownNames();

enum class GameKind : uint8_t { kRaw = 0, kZeros = 1, kRandom = 2, kNonMatching = 3 };
enum class MutationOp : uint8_t { kPut = 0, kZero = 1, kCut = 2, kPlant = 3 };

// The saved games and keys of one input.
struct FuzzCase {
  std::vector<SavedGameFile> files;
  std::vector<Key> keys;
};

// Decodes inputs; keeps every standard game it built, so that an input costs
// a copy of its game rather than a build.
class FuzzInputDecoder {
 public:
  FuzzCase Decode(const uint8_t* data, size_t size);

 private:
  const StandardGame& Standard(GameKind kind, size_t size);
  std::map<std::pair<GameKind, size_t>, StandardGame> games_;
};

// Writes inputs in the format above (the seed corpus is made with it).
class FuzzInputWriter {
 public:
  explicit FuzzInputWriter(GameKind kind, bool second_game = false, int size_step = 0);
  FuzzInputWriter& Mutate(MutationOp op, int anchor, int16_t distance, uint8_t value);
  FuzzInputWriter& RawGame(const std::vector<uint8_t>& bytes);
  FuzzInputWriter& Press(std::initializer_list<Key> keys);
  FuzzInputWriter& Press(const Key& key, int times);
  // One of KnownNames() and Enter.
  FuzzInputWriter& EnterName(const std::string& name);
  std::vector<uint8_t> Bytes() const;

 private:
  uint8_t header_;
  std::vector<uint8_t> game_;
  std::vector<uint8_t> keys_;
};

// The anchors of a standard game, in the order mutations number them; the
// end of the file, as long as it is when the mutation comes, follows them.
std::vector<size_t> AnchorsOf(const GameLayout& layout);
inline constexpr int kAnchorFileStart = 0;
inline constexpr int kAnchorMap = 1;
inline constexpr int kAnchorSprTag = 2;
inline constexpr int kAnchorFirstCharacter = 3;  // then the other three of the party
inline constexpr int kAnchorFirstCity = 7;       // then the other seven
inline constexpr int kAnchorFirstBuilding = 15;  // then the other 31
inline constexpr int kAnchorUseTag = 47;
inline constexpr int kAnchorPlrTag = 48;
inline constexpr int kAnchorRegTag = 49;
inline constexpr int kAnchorResourceName = 50;
inline constexpr int kAnchorFileEnd = 51;

// The seed corpus: a name and an input each, every editor reached and saved.
std::vector<std::pair<std::string, std::vector<uint8_t>>> SeedInputs();

}  // namespace sgedit::testing
