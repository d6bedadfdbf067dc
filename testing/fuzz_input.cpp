// SPDX-License-Identifier: MIT

#include "testing/fuzz_input.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>

#include "vocabulary/name_tables.h"

namespace sgedit::testing {
namespace {

// Turns a string of bytes into saved games and key presses, and builds such strings from readable
// calls. Decode splits its input into a header, a game part and keys; for a standard game it aims
// mutations at the layout's anchors in a copy of a cached image. FuzzInputWriter packs the same
// format, and SeedInputs makes its corpus with it. Both sides share KeyChoices, KnownNames and the
// anchor numbers, so reordering any of these changes what stored inputs mean.
constexpr size_t kHeaderSize = 3;
constexpr size_t kMutationSize = 4;
constexpr size_t kSmallestStandard = 256 * 1024;
constexpr int kFirstLargeStep = 28;
constexpr size_t kLargeStepSize = 1024 * 1024;

constexpr char kGameName[] = "GAME";
constexpr char kSecondGameName[] = "GAME2";

// Flat below the first large step, then 1 MiB more per step: step 28 gives 256 KiB + 1 MiB, and
// 31, the highest that five header bits hold, 256 KiB + 4 MiB.
size_t StandardSize(int step) {
  if (step < kFirstLargeStep) return kSmallestStandard;
  return kSmallestStandard + static_cast<size_t>(step - kFirstLargeStep + 1) * kLargeStepSize;
}

// The offset is signed so that a place before the file shows as negative and is dropped before the
// cast could make it a huge index.
void PutInside(SaveGameImage& image, int64_t offset, uint8_t value) {
  if (offset >= 0 && offset < static_cast<int64_t>(image.size())) {
    image.PutByte(static_cast<size_t>(offset), value);
  }
}

// Each byte is checked on its own, so a text across an edge is written in part: "LS_SPR" two bytes
// before the end leaves "LS".
void PutTextInside(SaveGameImage& image, int64_t offset, std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    PutInside(image, offset + static_cast<int64_t>(i), static_cast<uint8_t>(text[i]));
  }
}

// Plants the part that value names at offset, as far as the file reaches:
// a tag, the first bytes of a city or building record, a name with its zero
// byte, or an artifact slot.
void PlantPart(SaveGameImage& image, int64_t offset, uint8_t value) {
  static constexpr std::array<std::string_view, 4> kTags = {"LS_SPR", "LS_USE", "LS_PLR", "LS_REG"};
  // The low three bits choose the part and the upper five, 0 to 31, vary it: value 14 is part 6
  // with detail 1, the name "Morwen".
  const uint8_t detail = value >> 3;
  switch (value & 7) {
    case 0:
    case 1:
    case 2:
    case 3:
      PutTextInside(image, offset, kTags[value & 7]);
      break;
    case 4:
      PutInside(image, offset, 252);
      PutInside(image, offset + 48, detail);  // the faith byte, 8 and more included
      PutInside(image, offset + 764, 4);
      break;
    case 5:
      PutInside(image, offset - 7, 2);
      PutInside(image, offset, 68);
      PutInside(image, offset + 1, 0);
      PutInside(image, offset + 12, detail);
      break;
    case 6: {
      const std::string& name = KnownNames()[detail % KnownNames().size()];
      PutTextInside(image, offset, name);
      PutInside(image, offset + static_cast<int64_t>(name.size()), 0);
      break;
    }
    default:
      // Zeros go in first, since the loop also covers offset 8, where the 1 must remain.
      for (int i = 1; i < 15; ++i) PutInside(image, offset + i, 0);
      PutInside(image, offset, static_cast<uint8_t>(161 + detail * 3));
      PutInside(image, offset + 8, 1);
      break;
  }
}

// Built on the first call and kept. The order fixes which byte presses which key, and the count
// matters too, as Decode takes the byte modulo the number of choices.
const std::vector<Key>& SingleKeys() {
  static const std::vector<Key> kKeys = [] {
    std::vector<Key> keys = {keys::kUp,   keys::kDown,  keys::kLeft, keys::kRight,    keys::kPgUp,
                             keys::kPgDn, keys::kEnter, keys::kEsc,  keys::kBackspace};
    for (char digit = '0'; digit <= '9'; ++digit) keys.push_back(Key(1, digit));
    for (const char* plain : {"Y", "y", "N", "n", "S", "s", "X", "x", " ", "q", "A", "z", "-"}) {
      keys.push_back(plain);
    }
    // A NUL, DEL and an upper-half byte as plain keys, and extended keys the
    // screens have no use for (Home, End, F1, Insert, Delete).
    keys.push_back(Key(1, '\0'));
    keys.push_back("\x7f");
    keys.push_back("\xe9");
    for (const unsigned char scan_code :
         {keys::kHomeCode, keys::kEndCode, keys::kF1Code, keys::kInsertCode, keys::kDeleteCode}) {
      keys.push_back(keys::Extended(scan_code));
    }
    // The keys that lead into the editors and save, once more each.
    for (const Key& frequent :
         {keys::kDown, keys::kDown, keys::kUp, keys::kEnter, keys::kEnter, keys::kEnter,
          keys::kRight, keys::kPgDn, Key("Y"), Key("Y"), Key("S")}) {
      // A repeated key takes up more byte values, so random bytes press it more often. Press still
      // finds the first copy: "Y" is number 19.
      keys.push_back(frequent);
    }
    return keys;
  }();
  return kKeys;
}

}  // namespace

// Positions matter: PlantPart picks a name by its index, and the seed that plants value 6 relies
// on "Aldric" being first.
const std::vector<std::string>& KnownNames() {
  static const std::vector<std::string> kNames = {
      "Aldric", "Morwen", "Thorin Oakbeard", "Sylwen", "Arwen Stormhand", "Balkoth",
  };
  return kNames;
}

// Single keys come first and names last, which EnterName relies on. With 51 single-key entries and
// six names there are 57 choices, so a number fits in one byte; past 256 the writer's cast would
// lose bits.
const std::vector<std::vector<Key>>& KeyChoices() {
  static const std::vector<std::vector<Key>> kChoices = [] {
    std::vector<std::vector<Key>> choices;
    for (const Key& key : SingleKeys()) choices.push_back({key});
    for (const std::string& name : KnownNames()) {
      std::vector<Key> typed;
      for (const char c : name) typed.push_back(Key(1, c));
      typed.push_back(keys::kEnter);
      choices.push_back(typed);
    }
    return choices;
  }();
  return kChoices;
}

// The result must line up with the kAnchor constants: three fixed places, four characters, the
// cities, the buildings and four last entries. With eight cities and 32 buildings the size is 51,
// the number that stands for the end of the file.
std::vector<size_t> AnchorsOf(const GameLayout& layout) {
  std::vector<size_t> anchors = {0, kMapStart, kSprTag};
  anchors.insert(anchors.end(), layout.character_names.begin(), layout.character_names.end());
  // Four character anchors whatever the party's size, so that the later
  // anchors keep their numbers.
  anchors.resize(kAnchorFirstCity, layout.character_names.empty() ? kSprTag : anchors.back());
  anchors.insert(anchors.end(), layout.city_markers.begin(), layout.city_markers.end());
  anchors.insert(anchors.end(), layout.building_markers.begin(), layout.building_markers.end());
  anchors.insert(anchors.end(),
                 {layout.use_tag, layout.plr_tag, layout.reg_tag, layout.resource_name});
  return anchors;
}

// Builds a game on the first request for its kind and size. The reference stays valid as others
// are added, because a std::map does not move its elements. Decode handles kRaw itself and does
// not ask for it here.
const StandardGame& FuzzInputDecoder::Standard(GameKind kind, size_t size) {
  const auto key = std::make_pair(kind, size);
  auto it = games_.find(key);
  if (it == games_.end()) {
    GameOptions options;
    options.size = size;
    options.filler = kind == GameKind::kRandom        ? Filler::kRandom
                     : kind == GameKind::kNonMatching ? Filler::kNonMatching
                                                      : Filler::kZeros;
    it = games_.emplace(key, BuildStandardGame(options)).first;
  }
  return it->second;
}

// Takes input of any length and fills in what is missing: no bytes at all mean header 0, which is
// a raw, empty file and no keys.
FuzzCase FuzzInputDecoder::Decode(const uint8_t* data, size_t size) {
  FuzzCase input;
  const uint8_t header = size > 0 ? data[0] : 0;
  const auto kind = static_cast<GameKind>(header & 3);
  const size_t game_length =
      size >= kHeaderSize ? static_cast<size_t>(data[1] | data[2] << 8) : size_t{0};
  // Both bounds are clamped to the input. With 10 bytes and a stated length of 100, the game part
  // is bytes 3 to 9 and no keys are left.
  const size_t game_start = std::min(size, kHeaderSize);
  const size_t game_end = game_start + std::min(game_length, size - game_start);

  if (kind == GameKind::kRaw) {
    input.files.push_back({kGameName, {data + game_start, data + game_end}});
  } else {
    const size_t standard_size = StandardSize(header >> 3);
    const StandardGame& standard = Standard(kind, standard_size);
    const std::vector<size_t> anchors = AnchorsOf(standard.layout);
    SaveGameImage image = standard.image;
    // Mutations apply in order, each seeing the results of those before it. Up to three bytes left
    // over are ignored: a game part of 6 bytes holds one mutation.
    for (size_t m = game_start; m + kMutationSize <= game_end; m += kMutationSize) {
      const auto op = static_cast<MutationOp>(data[m] & 3);
      // Six bits give 0 to 63, and the extra one in the modulus makes room for the end of the
      // file. With 51 anchors, 51 is the end and 52 wraps round to anchor 0.
      const size_t index = (data[m] >> 2) % (anchors.size() + 1);
      // The size is read anew for each mutation, so after a cut the end anchor means the new end,
      // while the other anchors stay where the layout had them.
      const size_t anchor = index < anchors.size() ? anchors[index] : image.size();
      // The two bytes join as an unsigned number and the cast gives the sign: 0xF6 0xFF is 65526,
      // which becomes -10. The 64-bit sum may go below zero.
      const int64_t offset =
          static_cast<int64_t>(anchor) + static_cast<int16_t>(data[m + 1] | data[m + 2] << 8);
      const uint8_t value = data[m + 3];
      switch (op) {
        case MutationOp::kPut:
          PutInside(image, offset, value);
          break;
        case MutationOp::kZero:
          // Value + 1 makes 1 to 256 bytes. A run that starts before the file is skipped whole,
          // not clipped to its beginning.
          if (offset >= 0) image.Zero(static_cast<size_t>(offset), size_t{value} + 1);
          break;
        case MutationOp::kCut:
          if (offset >= 0 && offset < static_cast<int64_t>(image.size())) {
            image.Truncate(static_cast<size_t>(offset));
          }
          break;
        case MutationOp::kPlant:
          PlantPart(image, offset, value);
          break;
      }
    }
    input.files.push_back({kGameName, image.bytes()});
  }
  // This bit is independent of the kind, so a raw game can have a standard one beside it, at the
  // small size whatever the header's step.
  if ((header & 4) != 0) {
    input.files.push_back(
        {kSecondGameName, Standard(GameKind::kZeros, kSmallestStandard).image.bytes()});
  }

  const std::vector<std::vector<Key>>& choices = KeyChoices();
  // A byte may add several keys: with 57 choices, byte 51 types "Aldric" and Enter, seven keys,
  // and byte 57 is the same as byte 0.
  for (size_t k = game_end; k < size; ++k) {
    const std::vector<Key>& choice = choices[data[k] % choices.size()];
    input.keys.insert(input.keys.end(), choice.begin(), choice.end());
  }
  return input;
}

// Packs the header as Decode takes it apart: kZeros with step 29 gives 1 | 232 = 233. The step
// must be 0 to 31, as higher bits are lost in the cast.
FuzzInputWriter::FuzzInputWriter(GameKind kind, bool second_game, int size_step)
    : header_(
          static_cast<uint8_t>(static_cast<int>(kind) | (second_game ? 4 : 0) | size_step << 3)) {}

// Appends one mutation; Decode applies them in call order. The anchor must fit in six bits.
// Planting value 6 at 40 before the end gives 207, 216, 255, 6: 3 | 51 << 2, then -40 as 0xFFD8,
// low byte first.
FuzzInputWriter& FuzzInputWriter::Mutate(MutationOp op, int anchor, int16_t distance,
                                         uint8_t value) {
  const auto d = static_cast<uint16_t>(distance);
  game_.insert(game_.end(), {static_cast<uint8_t>(static_cast<int>(op) | anchor << 2),
                             static_cast<uint8_t>(d & 0xFF), static_cast<uint8_t>(d >> 8), value});
  return *this;
}

// Shares its buffer with Mutate, so the bytes are a file only under kRaw; under the other kinds
// Decode reads them as mutations.
FuzzInputWriter& FuzzInputWriter::RawGame(const std::vector<uint8_t>& bytes) {
  game_.insert(game_.end(), bytes.begin(), bytes.end());
  return *this;
}

FuzzInputWriter& FuzzInputWriter::Press(std::initializer_list<Key> keys) {
  for (const Key& key : keys) Press(key, 1);
  return *this;
}

// Looks for a choice that is exactly this one key, so names, being several keys long, cannot
// match. Zero times adds nothing, but a negative count would become huge in the cast.
FuzzInputWriter& FuzzInputWriter::Press(const Key& key, int times) {
  const std::vector<std::vector<Key>>& choices = KeyChoices();
  const auto it = std::find(choices.begin(), choices.end(), std::vector<Key>{key});
  if (it == choices.end()) throw std::invalid_argument("no fuzz byte presses that key");
  keys_.insert(keys_.end(), static_cast<size_t>(times), static_cast<uint8_t>(it - choices.begin()));
  return *this;
}

// One byte presses the whole name. Names end the list of choices, so the number is counted from
// there: 57 - 6 + 0 = 51 for "Aldric".
FuzzInputWriter& FuzzInputWriter::EnterName(const std::string& name) {
  const std::vector<std::vector<Key>>& choices = KeyChoices();
  const auto known = std::find(KnownNames().begin(), KnownNames().end(), name);
  if (known == KnownNames().end()) throw std::invalid_argument("not a known name: " + name);
  const size_t index = choices.size() - KnownNames().size() + (known - KnownNames().begin());
  keys_.push_back(static_cast<uint8_t>(index));
  return *this;
}

std::vector<uint8_t> FuzzInputWriter::Bytes() const {
  // The length has to fit in two bytes; the keys need no limit, since they run to the end of the
  // input.
  if (game_.size() > 0xFFFF) throw std::invalid_argument("the game part is too long");
  std::vector<uint8_t> bytes;
  bytes.reserve(3 + game_.size() + keys_.size());
  bytes.push_back(header_);
  bytes.push_back(static_cast<uint8_t>(game_.size() & 0xFF));
  bytes.push_back(static_cast<uint8_t>(game_.size() >> 8));
  bytes.insert(bytes.end(), game_.begin(), game_.end());
  bytes.insert(bytes.end(), keys_.begin(), keys_.end());
  return bytes;
}

std::vector<std::pair<std::string, std::vector<uint8_t>>> SeedInputs() {
  using K = Key;
  NameTables names;
  BuildNameTables(names);
  // The sorted position of artifact 10, which Aldric holds first.
  int sword = 1;
  // Positions count from 1, so the artifact seeds press Down sword - 1 times, which is no press at
  // all when sword is 1.
  for (int k = 1; k <= kArtifactCount; ++k) {
    if (names.ArtifactNumbers[k] == 10) sword = k;
  }

  std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
  seeds.emplace_back("reveal-map", FuzzInputWriter(GameKind::kZeros)
                                       .Press({keys::kEnter, keys::kEnter, K("Y"), K(" ")})
                                       .Bytes());
  seeds.emplace_back(
      "edit-unit", FuzzInputWriter(GameKind::kZeros)
                       .Press({keys::kEnter})
                       .Press(keys::kDown, 3)
                       .Press({keys::kEnter})
                       .EnterName("Aldric")
                       .Press({keys::kDown, keys::kRight, keys::kDown, keys::kRight, K("2"), K("5"),
                               K("0"), keys::kRight, K("9"), keys::kEnter, K("Y"), K(" ")})
                       .Bytes());
  seeds.emplace_back("edit-cities",
                     FuzzInputWriter(GameKind::kZeros)
                         .Press({keys::kEnter, keys::kDown, keys::kEnter, K("3"), keys::kDown,
                                 keys::kDown, keys::kDown, K("1"), keys::kRight, K("7"),
                                 keys::kPgDn, keys::kRight, K("9"), K("S"), K("Y")})
                         .Bytes());
  seeds.emplace_back("edit-resources",
                     FuzzInputWriter(GameKind::kZeros)
                         .Press({keys::kEnter, keys::kDown, keys::kDown, keys::kEnter, K("4"),
                                 K("2"), keys::kDown, keys::kBackspace, keys::kEnter, K("Y")})
                         .Bytes());
  seeds.emplace_back("edit-artifacts",
                     FuzzInputWriter(GameKind::kZeros)
                         .Press({keys::kEnter, keys::kUp, keys::kUp, keys::kUp, keys::kEnter})
                         .EnterName("Aldric")
                         .Press(keys::kDown, sword - 1)
                         .Press({keys::kEnter, keys::kDown, keys::kEnter, K("Y")})
                         .Bytes());
  seeds.emplace_back("second-game", FuzzInputWriter(GameKind::kRaw, true)
                                        .RawGame({'L', 'S', '_', 'S', 'P', 'R'})
                                        .Press({keys::kEnter, K(" "), keys::kDown, keys::kEnter,
                                                keys::kUp, keys::kUp, keys::kEnter, keys::kDown,
                                                keys::kEnter, keys::kEnter, K("Y"), K(" ")})
                                        .Bytes());
  // 48 is the distance PlantPart uses for the faith byte, here in the third city. The 255 goes
  // where PlantPart puts a detail of at most 31, so it takes a plain put.
  seeds.emplace_back("random-filler-cities",
                     FuzzInputWriter(GameKind::kRandom)
                         .Mutate(MutationOp::kPut, kAnchorFirstCity + 2, 48, 9)
                         .Mutate(MutationOp::kPut, kAnchorFirstBuilding + 4, 12, 255)
                         .Press({keys::kEnter, keys::kDown, keys::kEnter, K("2"), keys::kPgUp,
                                 keys::kRight, K("5"), keys::kEnter, K("Y")})
                         .Bytes());
  // The order counts. The first two mutations blank six bytes each, the length of "Aldric" and of
  // "LS_USE". The cut must come before the rest, which measure from the new end: 262144 bytes
  // become 256144, and the name goes to 256104. The last two puts are eight bytes apart, like the
  // two non-zero bytes of PlantPart's artifact slot.
  seeds.emplace_back("character-near-the-end",
                     FuzzInputWriter(GameKind::kZeros)
                         .Mutate(MutationOp::kZero, kAnchorFirstCharacter, 0, 5)
                         .Mutate(MutationOp::kZero, kAnchorUseTag, 0, 5)
                         .Mutate(MutationOp::kCut, kAnchorFileEnd, -6000, 0)
                         .Mutate(MutationOp::kPlant, kAnchorFileEnd, -40, 6)  // Aldric
                         .Mutate(MutationOp::kPut, kAnchorFileEnd, -92, 29)   // Human Warrior
                         .Mutate(MutationOp::kPlant, kAnchorFileEnd, -31, 1)
                         .Mutate(MutationOp::kPlant, kAnchorFileEnd, -24, 2)
                         .Mutate(MutationOp::kPlant, kAnchorFileEnd, -17, 3)
                         .Mutate(MutationOp::kPut, kAnchorFileEnd, -9, 170)
                         .Mutate(MutationOp::kPut, kAnchorFileEnd, -1, 1)
                         .Press({keys::kEnter, keys::kDown, keys::kDown, keys::kDown, keys::kEnter})
                         .EnterName("Aldric")
                         .Press({keys::kEnter, K("Y"), K(" "), keys::kDown, keys::kEnter})
                         .EnterName("Aldric")
                         .Press(keys::kDown, sword - 1)
                         .Press({keys::kEnter, keys::kUp, keys::kEnter, K("Y")})
                         .Bytes());
  // Thorin saved as a Fire Giant Warrior (class code 57, "9") leaves "9" and
  // a zero byte in his record: a later search for the name "9" finds it there.
  seeds.emplace_back("earlier-save-makes-a-name",
                     FuzzInputWriter(GameKind::kZeros)
                         .Press({keys::kEnter, keys::kDown, keys::kDown, keys::kDown, keys::kEnter})
                         .EnterName("Thorin Oakbeard")
                         .Press({keys::kUp, keys::kUp, keys::kEnter, K("Y"), K(" "), keys::kEnter,
                                 K("9"), keys::kEnter, keys::kEnter, K("Y"), K(" ")})
                         .Bytes());
  // Life's city at level 3 with 30 in its market, saved straight from the
  // city level field after lowering it to 1: the market comes down to 8.
  seeds.emplace_back("city-level-lowers-followers",
                     FuzzInputWriter(GameKind::kZeros)
                         .Mutate(MutationOp::kPut, kAnchorFirstCity, 144, 3)
                         .Mutate(MutationOp::kPut, kAnchorFirstCity, 224, 30)
                         .Press({keys::kEnter, keys::kDown, keys::kEnter, keys::kDown, keys::kDown,
                                 keys::kDown, K("1"), K("S"), K("Y")})
                         .Bytes());
  // A name of one upper-half byte (0xE9) and its zero byte before Morwen's
  // record, where the zeros read as a Dark Elf Mage.
  seeds.emplace_back("upper-half-name",
                     FuzzInputWriter(GameKind::kZeros)
                         .Mutate(MutationOp::kPut, kAnchorFirstCharacter + 1, -10, 0xE9)
                         .Press({keys::kEnter, keys::kDown, keys::kDown, keys::kDown, keys::kEnter,
                                 K("\xe9"), keys::kEnter, keys::kDown, keys::kEnter, K("Y")})
                         .Bytes());
  // Cuts the file five bytes after the tenth building marker, anchor 24; the value 0 plays no part
  // in a cut.
  seeds.emplace_back("broken-structure",
                     FuzzInputWriter(GameKind::kNonMatching)
                         .Mutate(MutationOp::kCut, kAnchorFirstBuilding + 9, 5, 0)
                         .Press({keys::kEnter, K(" "), keys::kEsc})
                         .Bytes());
  seeds.emplace_back("large-game", FuzzInputWriter(GameKind::kZeros, false, kFirstLargeStep + 1)
                                       .Press({keys::kEnter, keys::kDown, keys::kDown, keys::kEnter,
                                               K("7"), keys::kEnter, K("Y")})
                                       .Bytes());
  return seeds;
}

}  // namespace sgedit::testing
