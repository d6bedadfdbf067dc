// SPDX-License-Identifier: MIT
// Random keys through the whole program, 100 000 in all, on the standard game
// and on broken ones, with the promise checked after every run. The keys come
// from a fixed seed (SGEDIT_RANDOM_KEYS_SEED sets another) and lean towards
// what reaches the editors and saves: Enter at the file list, the way to a
// menu entry, the party's names at the name prompt, "Y" at a save question.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <ostream>
#include <random>

#include "testing/fuzz_input.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"
#include "testing/whole_program_harness.h"
#include "vocabulary/name_tables.h"

namespace sgedit::testing {
namespace {

constexpr size_t kTotalKeys = 100000;
constexpr uint64_t kDefaultSeed = 20240611;

uint64_t BaseSeed() {
  const char* text = std::getenv("SGEDIT_RANDOM_KEYS_SEED");
  return text != nullptr ? std::strtoull(text, nullptr, 10) : kDefaultSeed;
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

// FNV-1a: the same runs for a game on every platform.
uint64_t NameHash(std::string_view name) {
  uint64_t hash = 14695981039346656037ULL;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
  return hash;
}

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Draws keys as a user who knows the screens might, with plenty of mistakes.
class RandomKeys : public KeyFeed {
 public:
  RandomKeys(uint64_t seed, size_t budget) : random_(seed), budget_(budget) {
    BuildNameTables(names_);
  }

  std::optional<Key> NextKey(const Screen& screen) override {
    if (budget_ == 0) return std::nullopt;
    if (planned_.empty()) Plan(screen);
    --budget_;
    const Key key = planned_.front();
    planned_.pop_front();
    pressed_.push_back(key);
    return key;
  }

  const std::vector<Key>& Pressed() const { return pressed_; }

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(random_); }
  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }

  void Any() {
    const auto& choices = KeyChoices();
    const auto& choice = choices[Below(choices.size())];
    planned_.insert(planned_.end(), choice.begin(), choice.end());
  }

  void Plan(const Screen& screen) {
    const std::string row22 = RowText(screen, 22);
    const std::string row23 = RowText(screen, 23);
    const std::string row24 = RowText(screen, 24);
    if (Chance(0.04)) return Any();
    if (Contains(row22, "hilite file")) {
      // Esc here would end the program.
      if (Chance(0.85)) return planned_.push_back(keys::kEnter);
      return planned_.push_back(Chance(0.9) ? keys::kDown : keys::kEsc);
    }
    if (Contains(row22, "make selection")) return ChooseMenuEntry(screen);
    if (Contains(row22, "Enter character name")) return EnterName();
    if (SaveQuestionOn(row22) || Contains(row23, "one of your characters")) {
      static const std::array<Key, 4> kAnswers = {"Y", "y", "N", "n"};
      return planned_.push_back(kAnswers[Chance(0.75) ? Below(2) : 2 + Below(2)]);
    }
    if (Contains(row22 + row23 + row24, "Press any key")) return Any();
    if (Contains(row23, "to select or <ESC>") && Chance(0.7)) return ChooseHeldArtifact(screen);
    // An editor's screen: mostly moving, typing digits and saving; Esc now
    // and then.
    static const std::array<Key, 12> kEditing = {
        keys::kUp,    keys::kDown, keys::kLeft, keys::kRight, keys::kPgUp, keys::kPgDn,
        keys::kEnter, "S",         "7",         "0",          "3",         keys::kBackspace};
    if (Chance(0.05)) return planned_.push_back(keys::kEsc);
    if (Chance(0.6)) return planned_.push_back(kEditing[Below(kEditing.size())]);
    Any();
  }

  // On the artifact choice screen: the way from the highlighted artifact to
  // one that the character named on row 3 holds in the standard game (see
  // BuildStandardGame), and Enter.
  void ChooseHeldArtifact(const Screen& screen) {
    static const std::map<std::string, std::vector<int>> kHeld = {
        {"Aldric", {10, 56}}, {"Morwen", {64}}, {"Thorin Oakbeard", {19}}};
    const std::string character = TrimmedRight(screen.Text(3, 20, 20));
    const auto held = kHeld.find(character);
    if (held == kHeld.end()) return Any();
    const int number = held->second[Below(held->second.size())];
    int current = 0;
    int wanted = 0;
    for (int k = 1; k <= kArtifactCount; ++k) {
      const std::string& name = names_.ArtifactNames[k];
      if (names_.ArtifactNumbers[k] == number) wanted = k;
      for (int row = 6; row <= 17; ++row) {
        for (const int column : {5, 45}) {
          if (screen.At(row, column).colour == screen.Highlight() &&
              screen.Text(row, column, static_cast<int>(name.size()) + 1) == name + " ") {
            current = k;
          }
        }
      }
    }
    if (current == 0) return Any();
    for (int i = (wanted - current + kArtifactCount) % kArtifactCount; i > 0; --i) {
      planned_.push_back(keys::kDown);
    }
    planned_.push_back(keys::kEnter);
  }

  void ChooseMenuEntry(const Screen& screen) {
    // Entries 1-7 stand on rows 5-11: the editors often, Show Map (whose save
    // is 16384 writes) and Edit New File now and then, Exit rarely.
    static const std::array<int, 32> kWanted = {1, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 4,
                                                4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 5, 5, 5, 5, 6, 7};
    int current = 1;
    for (int entry = 1; entry <= 7; ++entry) {
      if (screen.At(entry + 4, 30).colour == screen.Highlight()) current = entry;
    }
    const int wanted = kWanted[Below(Chance(0.98) ? kWanted.size() - 1 : kWanted.size())];
    const int downs = (wanted - current + 7) % 7;
    for (int i = 0; i < downs; ++i) planned_.push_back(keys::kDown);
    planned_.push_back(keys::kEnter);
  }

  void EnterName() {
    if (Chance(0.8)) {
      // The party, now and then the player or the protected name.
      const std::vector<std::string>& names = KnownNames();
      const std::string& name = names[Chance(0.9) ? Below(4) : 4 + Below(names.size() - 4)];
      for (const char c : name) planned_.push_back(Key(1, c));
      return planned_.push_back(keys::kEnter);
    }
    for (size_t i = 1 + Below(3); i > 0; --i) Any();
    planned_.push_back(Chance(0.5) ? keys::kEnter : Key("x"));
  }

  std::mt19937_64 random_;
  NameTables names_;
  size_t budget_;
  std::deque<Key> planned_;
  std::vector<Key> pressed_;
};

std::string Printable(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    if (keys::IsExtended(key)) {
      text += "<" + std::to_string(keys::ScanCode(key)) + ">";
    } else if (key == keys::kEnter) {
      text += "<Enter>";
    } else if (key == keys::kEsc) {
      text += "<Esc>";
    } else if (key.size() == 1 && key[0] >= 32 && key[0] < 127) {
      text += key;
    } else {
      text += "<" + std::to_string(static_cast<unsigned char>(key[0])) + ">";
    }
  }
  return text;
}

struct BrokenGame {
  const char* name;
  // Changes the standard game; the layout says where its parts are.
  std::function<void(SaveGameImage&, const GameLayout&)> change;
  Filler filler = Filler::kZeros;
  // Whether the runs must have made a save of every kind.
  bool every_save = false;
};

// So that test listings name the game rather than dump its bytes.
void PrintTo(const BrokenGame& game, std::ostream* out) { *out << game.name; }

void Cut(SaveGameImage& image, size_t size) { image.Truncate(size); }

// Aldric's name 40 bytes before the end of the file (the one of the party
// gone), the tags squeezed in after it and an artifact slot whose last bytes
// lie past the end.
void CharacterNearTheEnd(SaveGameImage& image, const GameLayout& layout) {
  image.Zero(layout.character_names[0], 6);
  image.Zero(layout.use_tag, layout.reg_tag + 6 - layout.use_tag);
  const size_t end = image.size();
  PlaceCharacter(image, end - 40, {"Aldric", 30, 20, 500, {}});
  PlaceTag(image, end - 32, "LS_USE");
  PlaceTag(image, end - 25, "LS_PLR");
  PlaceTag(image, end - 18, "LS_REG");
  // The code byte of artifact 10, zeros, and the check byte as the last byte.
  image.PutByte(end - 9, 170);
  image.PutByte(end - 1, 1);
}

std::vector<BrokenGame> Games() {
  using L = const GameLayout&;
  std::vector<BrokenGame> games = {
      {"Standard", [](SaveGameImage&, L) {}, Filler::kZeros, true},
      {"StandardOverRandomBytes", [](SaveGameImage&, L) {}, Filler::kRandom},
      {"CutInTheMap", [](SaveGameImage& i, L) { Cut(i, kMapStart + 1000); }},
      {"CutInTheSprTag", [](SaveGameImage& i, L) { Cut(i, kSprTag + 3); }},
      {"CutInACharactersName", [](SaveGameImage& i, L l) { Cut(i, l.character_names[1] + 3); }},
      {"CutInACity", [](SaveGameImage& i, L l) { Cut(i, l.city_markers[3] + 300); }},
      {"CutInTheBuildings", [](SaveGameImage& i, L l) { Cut(i, l.building_markers[17] + 50); }},
      {"CutBeforeLsReg", [](SaveGameImage& i, L l) { Cut(i, l.reg_tag + 3); }},
      {"CutJustAfterLsReg", [](SaveGameImage& i, L l) { Cut(i, l.reg_tag + 6); }},
      {"NoLsUse", [](SaveGameImage& i, L l) { i.Zero(l.use_tag, 6); }},
      {"NoLsPlr", [](SaveGameImage& i, L l) { i.Zero(l.plr_tag, 6); }},
      {"NoLsReg", [](SaveGameImage& i, L l) { i.Zero(l.reg_tag, 6); }},
      {"LsPlrBeforeLsUse",
       [](SaveGameImage& i, L l) {
         PlaceTag(i, l.use_tag, "LS_PLR");
         PlaceTag(i, l.plr_tag, "LS_USE");
       }},
      {"LsRegBeforeLsPlr",
       [](SaveGameImage& i, L l) {
         PlaceTag(i, l.plr_tag, "LS_REG");
         PlaceTag(i, l.reg_tag, "LS_PLR");
       }},
      {"FiveCities",
       [](SaveGameImage& i, L l) {
         for (size_t c = 5; c < 8; ++c) i.PutByte(l.city_markers[c], 0);
       }},
      {"FaithBytesOf8And255",
       [](SaveGameImage& i, L l) {
         i.PutByte(l.city_markers[1] + 48, 8);
         i.PutByte(l.city_markers[4] + 48, 255);
         i.PutByte(l.building_markers[0] + 12, 8);
         i.PutByte(l.building_markers[20] + 12, 255);
       }},
      {"ThirtyBuildings",
       [](SaveGameImage& i, L l) {
         i.PutByte(l.building_markers[30], 0);
         i.PutByte(l.building_markers[31], 0);
       }},
      {"CharacterNearTheEnd", CharacterNearTheEnd},
      {"ArtifactSlotPastTheEnd",
       [](SaveGameImage& i, L l) {
         // Sylwen's first slot as the file's last bytes.
         i.Zero(l.use_tag, l.reg_tag + 6 - l.use_tag);
         const size_t slot = l.character_names[3] + kFirstArtifactSlot;
         Cut(i, slot + 10);
         PlaceTag(i, slot - 30, "LS_USE");
         PlaceTag(i, slot - 20, "LS_PLR");
         PlaceTag(i, slot - 10, "LS_REG");
         i.PutByte(slot, 170);
         i.PutByte(slot + 8, 1);
       }},
  };
  return games;
}

class RandomKeysTest : public ::testing::TestWithParam<BrokenGame> {};

TEST_P(RandomKeysTest, KeepThePromise) {
  const BrokenGame& game = GetParam();
  GameOptions options;
  options.filler = game.filler;
  StandardGame standard = BuildStandardGame(options);
  game.change(standard.image, standard.layout);
  const std::vector<SavedGameFile> files = {
      {"GAME", standard.image.bytes()},
      {"GAME2", BuildStandardGame().image.bytes()},
  };

  const size_t budget = (kTotalKeys + Games().size() - 1) / Games().size();
  const uint64_t base_seed = BaseSeed();
  WholeProgramHarness harness;
  std::array<int, kSaveQuestionCount> saves{};
  size_t keys_read = 0;
  std::mt19937_64 lengths(base_seed);
  const auto start = std::chrono::steady_clock::now();
  size_t runs = 0;
  for (uint64_t run = 0; keys_read < budget; ++run, ++runs) {
    const uint64_t seed = base_seed + run * 1000003 + NameHash(game.name);
    const size_t length = std::uniform_int_distribution<size_t>(20, 600)(lengths);
    RandomKeys keys(seed, std::min(length, budget - keys_read));
    const RunReport report = harness.Run(files, keys);
    keys_read += report.keys_read;
    for (const ConfirmedCommit& commit : report.commits) ++saves[static_cast<int>(commit.question)];
    if (!report.violations.empty()) {
      std::string text;
      for (const std::string& violation : report.violations) text += "\n  " + violation;
      FAIL() << "run " << run << " with seed " << seed << " (SGEDIT_RANDOM_KEYS_SEED=" << base_seed
             << ") broke the promise:" << text << "\nkeys: " << Printable(keys.Pressed());
    }
    ASSERT_GT(report.keys_read, 0u);
  }
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "%zu keys in %zu runs, %.2f s; saves: map %d, unit %d, cities %d, resources %d, artifact "
      "%d\n",
      keys_read, runs, seconds, saves[0], saves[1], saves[2], saves[3], saves[4]);
  if (game.every_save) {
    for (int q = 0; q < kSaveQuestionCount; ++q) EXPECT_GT(saves[q], 0) << "question " << q;
  }
}

INSTANTIATE_TEST_SUITE_P(Games, RandomKeysTest, ::testing::ValuesIn(Games()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sgedit::testing
