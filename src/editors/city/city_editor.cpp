// SPDX-License-Identifier: MIT

#include "editors/city/city_editor.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/field_editor.h"
#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"
#include "savegame/city_name.h"
#include "savegame/layout.h"

namespace sgedit {
namespace {

// The grid: field (column, row) stands on screen row row + 11.
enum Column { kLevel = 1, kTraining = 2, kFollowers = 3 };
constexpr int kColumnCount = 3;
constexpr int kFirstGridRow = 12;
constexpr int kLastGridRow = 16;
int ScreenRow(int row) { return row + kFirstGridRow - 1; }
int LastRow(int column) {
  return column == kLevel ? kBuildingCount : column == kTraining ? kTrainedBuildingCount : 5;
}

// BuildingLevels(4, f) is the city level; BuildingLevelPos(4, f) is never
// read and receives a copy of the thieves' guild level.
constexpr int kCityLevelRow = 4;
constexpr int kThievesGuild = 2;
constexpr int kThievesGuildCopy = 4;
constexpr int kUnassigned = 1;
constexpr int kMarket = 2;
constexpr int kMagistrate = 5;

static_assert(kMagistrate - kMarket + 1 == kCityFollowerBytes, "a follower byte for each row");
int32_t FollowerOffset(int j) { return CityFollowerOffset(j - kMarket); }

constexpr int32_t kMaxLevel = 3;
constexpr int32_t kMaxTraining = 32000;
constexpr int32_t kMaxUnassigned = 999;

// Where the value cells print (their last character one column to the left)
// and where their field editors stand.
constexpr int kLevelPrintColumn = 25;
constexpr int kLevelEditColumn = 24;
constexpr int kLevelWidth = 1;
constexpr int kTrainingPrintColumn = 41;
constexpr int kTrainingEditColumn = 36;
constexpr int kTrainingWidth = 5;
constexpr int kFollowersPrintColumn = 75;
constexpr int kUnassignedEditColumn = 72;
constexpr int kUnassignedWidth = 3;
constexpr int kFollowerEditColumn = 73;
constexpr int kFollowerWidth = 2;
// The most cells a shown value takes, ending where its print column says:
// a level is a stored byte (" 255"), a training value or the unassigned count
// a 16-bit number ("-32768"). Blanking that much before drawing leaves no
// digit of a longer value shown before.
constexpr int kLevelShownWidth = 4;
constexpr int kTrainingShownWidth = 6;
constexpr int kFollowersShownWidth = 6;

struct Label {
  int row;
  int column;
  std::string_view text;
};
constexpr std::array<Label, 15> kLabels = {{
    {10, 20, "Level"},
    {10, 33, "Training"},
    {10, 66, "Followers"},
    {12, 5, "Barracks"},
    {13, 5, "Thieves Gulid"},
    {14, 5, "Mage Tower"},
    {15, 5, "City"},
    {12, 52, "Unassigned"},
    {13, 52, "Market"},
    {14, 52, "Temple"},
    {15, 52, "Tavern"},
    {16, 52, "Magistrate"},
    {kFirstMessageRow, 1, "Use <PgUp> and <PgDn> to select faith."},
    {kSecondMessageRow, 1, "Use arrow keys to select field."},
    {kThirdMessageRow, 1, "Press <ESC> to exit or <S> to save."},
}};

const std::string kTenBlanks(10, ' ');

// The most followers a city of this level may put into each of its Market,
// Temple, Tavern and Magistrate: 4 x 2^level, and 8 for a stored level of 0.
int32_t FollowerLimit(int16_t city_level) {
  // A follower byte holds at most 255, which 4 x 2^6 already exceeds; testing
  // the level before shifting also keeps high stored levels from overflowing.
  constexpr int32_t kMostFollowers = 255;
  constexpr int16_t kFirstLevelOverByte = 6;
  if (city_level <= 0) return 8;
  if (city_level >= kFirstLevelOverByte) return kMostFollowers;
  return int32_t{4} << city_level;
}

// The values of every faith's city, indexed from 1 like the located records:
// (building, faith), (follower kind, faith) and faith.
struct Cities {
  std::array<std::string, kFaithCount + 1> CityNames;
  std::array<std::array<int16_t, kFaithCount + 1>, kBuildingCount + 1> BuildingLevels{};
  std::array<std::array<int32_t, kFaithCount + 1>, kTrainedBuildingCount + 1> TrainingValues{};
  std::array<std::array<int16_t, kFaithCount + 1>, kMagistrate + 1> Followers{};
};

class CityEditor {
 public:
  CityEditor(Console& console, EditSession& session)
      : console_(console),
        screen_(console.screen),
        session_(session),
        save_game_(session.Game()),
        records_(session.Records()),
        names_(session.Names()) {
    for (int f = 1; f <= kFaithCount; ++f) complete_[f] = IsComplete(f);
  }

  EditOutcome Run() {
    // The editor starts on the first complete faith; a file without one has
    // nothing to show.
    faith_ = CompleteFaithAfter(kFaithCount, +1);
    if (faith_ == 0) {
      ShowMessage(console_, {"No cities were found in this saved game."});
      return EditOutcome::kFailed;
    }
    screen_.DrawFrame();
    for (int f = 1; f <= kFaithCount; ++f) {
      if (complete_[f]) Load(f);
    }
    as_read_ = cities_;
    for (const Label& label : kLabels) screen_.PrintAt(label.row, label.column, label.text);

    for (;;) {
      ShowFaith();
      const FieldResult result = EditCurrentField();
      if (column_ == kLevel && row_ == kCityLevelRow) LowerFollowers();
      // Before the save: a field left with Esc discards every change, even
      // when Enter had to end it after its number was brought within the
      // limits.
      if (result.escaped) return EditOutcome::kLeft;
      if (result.exit == FieldExit::kSave) {
        // A new city level may have lowered counts on screen: the question
        // is asked over the values the save will write.
        ShowFaith();
        return AskAndSave();
      }
      Move(result.exit);
    }
  }

 private:
  // A position counts as located when the scan found it (not 0) and every
  // byte the editor reads or writes there lies inside the file; a faith is
  // shown and written only when all its positions are located, so no read or
  // write ever goes through an unlocated position or lands outside the file.
  bool Located(int32_t pos, int32_t width) const {
    return pos > 0 && int64_t{pos} + width <= save_game_.SaveGameLength();
  }

  bool IsComplete(int f) const {
    if (!Located(records_.CityPos[f], kLastCityFieldOffset + 1)) return false;
    for (int t = 1; t <= kBuildingCount; ++t) {
      if (!Located(records_.BuildingLevelPos[t][f], 1)) return false;
    }
    for (int t = 1; t <= kTrainedBuildingCount; ++t) {
      if (!Located(records_.TrainingPos[t][f], 2)) return false;
    }
    return true;
  }

  // The next complete faith from f on in the direction step, round the eight
  // faiths; paging thus skips the faiths that cannot be shown. 0 when none is
  // complete.
  int CompleteFaithAfter(int f, int step) const {
    for (int i = 1; i <= kFaithCount; ++i) {
      const int g = MoveSelection(f, step * i, kFaithCount);
      if (complete_[g]) return g;
    }
    return 0;
  }

  uint8_t Read(int32_t pos) { return save_game_.ReadSaveByte(pos); }
  int16_t ReadWord(int32_t pos) { return save_game_.ReadSaveWord(pos); }

  void Load(int f) {
    const int32_t city = records_.CityPos[f];
    cities_.CityNames[f] = ReadCityName(save_game_, city);
    cities_.BuildingLevels[kCityLevelRow][f] = Read(city + kCityLevelOffset);
    for (int t = 1; t <= kTrainedBuildingCount; ++t) {
      cities_.TrainingValues[t][f] = ReadWord(records_.TrainingPos[t][f]);
      cities_.BuildingLevels[t][f] = Read(records_.BuildingLevelPos[t][f]);
    }
    cities_.Followers[kUnassigned][f] = ReadWord(city + kCityUnassignedOffset);
    for (int j = kMarket; j <= kMagistrate; ++j) {
      cities_.Followers[j][f] = Read(city + FollowerOffset(j));
    }
  }

  void ShowFaith() {
    const int f = faith_;
    for (int row = kFirstGridRow; row <= kLastGridRow; ++row) {
      BlankBefore(row, kLevelPrintColumn, kLevelShownWidth);
      BlankBefore(row, kTrainingPrintColumn, kTrainingShownWidth);
      BlankBefore(row, kFollowersPrintColumn, kFollowersShownWidth);
    }
    PrintPathLine(screen_, 3, 2, "Editing file - ", session_.Path());
    screen_.PrintAt(4, 2, "Editing - " + names_.FaithNames[f] + kTenBlanks);
    // Padded to the longest name, so that no letter of a longer one stays.
    const std::string& name = cities_.CityNames[f];
    screen_.PrintAt(
        5, 2, "City Name - " + name + std::string(kCityNameLength - name.size(), ' ') + kTenBlanks);
    for (int t = 1; t <= kBuildingCount; ++t) {
      screen_.PrintIntegerRight(ScreenRow(t), kLevelPrintColumn, cities_.BuildingLevels[t][f]);
    }
    for (int t = 1; t <= kTrainedBuildingCount; ++t) {
      screen_.PrintLongRight(ScreenRow(t), kTrainingPrintColumn, cities_.TrainingValues[t][f]);
    }
    for (int j = kUnassigned; j <= kMagistrate; ++j) {
      screen_.PrintIntegerRight(ScreenRow(j), kFollowersPrintColumn, cities_.Followers[j][f]);
    }
  }

  void BlankBefore(int row, int print_column, int width) {
    screen_.PrintAt(row, print_column - width, std::string(width, ' '));
  }

  FieldResult EditCurrentField() {
    const int f = faith_;
    const int row = ScreenRow(row_);
    switch (column_) {
      case kLevel:
        return EditIntegerField(console_, row, kLevelEditColumn, cities_.BuildingLevels[row_][f],
                                row_ == kCityLevelRow ? 1 : 0, kMaxLevel, kLevelWidth,
                                kLevelShownWidth);
      case kTraining:
        return EditLongField(console_, row, kTrainingEditColumn, cities_.TrainingValues[row_][f], 0,
                             kMaxTraining, kTrainingWidth, kTrainingShownWidth);
      default:
        if (row_ == kUnassigned) {
          return EditIntegerField(console_, row, kUnassignedEditColumn,
                                  cities_.Followers[kUnassigned][f], 0, kMaxUnassigned,
                                  kUnassignedWidth, kFollowersShownWidth);
        }
        return EditIntegerField(console_, row, kFollowerEditColumn, cities_.Followers[row_][f], 0,
                                FollowerLimit(cities_.BuildingLevels[kCityLevelRow][f]),
                                kFollowerWidth, kFollowersShownWidth);
    }
  }

  // After an edit of the city level, the counts its limit governs (Market,
  // Temple, Tavern and Magistrate) come down to the new limit; the unassigned
  // count keeps its own maximum, and other faiths are not touched.
  void LowerFollowers() {
    const int f = faith_;
    const int32_t limit = FollowerLimit(cities_.BuildingLevels[kCityLevelRow][f]);
    for (int j = kMarket; j <= kMagistrate; ++j) {
      int16_t& count = cities_.Followers[j][f];
      if (count > limit) count = static_cast<int16_t>(limit);
    }
  }

  void Move(FieldExit exit) {
    switch (exit) {
      case FieldExit::kUp:
        row_ = MoveSelection(row_, -1, LastRow(column_));
        break;
      case FieldExit::kDown:
        row_ = MoveSelection(row_, +1, LastRow(column_));
        break;
      case FieldExit::kRight:
      case FieldExit::kLeft:
        column_ = MoveSelection(column_, exit == FieldExit::kRight ? +1 : -1, kColumnCount);
        row_ = std::min(row_, LastRow(column_));
        break;
      case FieldExit::kPgUp:
        faith_ = CompleteFaithAfter(faith_, -1);
        break;
      case FieldExit::kPgDn:
        faith_ = CompleteFaithAfter(faith_, +1);
        break;
      case FieldExit::kSave:
      case FieldExit::kEsc:
        break;
    }
  }

  EditOutcome AskAndSave() {
    if (!AskYesNo(console_, "Are you sure you want to save changes? (Y/N)")) {
      return EditOutcome::kLeft;
    }
    // Nothing follows a save: a failed commit has shown its reason itself.
    ChangeSet changes = CityChanges();
    changes.screen = "Edit Cities";
    return session_.Commit(console_, changes) ? EditOutcome::kSaved : EditOutcome::kFailed;
  }

  // Every field of every complete faith, each over the value it was read as;
  // an unchanged value goes back as the bytes it was read from. Every
  // faith's building fields come first, then every faith's city fields: where
  // records overlap in an odd file, the city's value is the one that stays.
  ChangeSet CityChanges() const {
    ChangeSet changes;
    const auto byte = [](int32_t value) { return static_cast<uint8_t>(value); };
    const Cities& now = cities_;
    const Cities& was = as_read_;
    for (int f = 1; f <= kFaithCount; ++f) {
      if (!complete_[f]) continue;
      for (int t = 1; t <= kTrainedBuildingCount; ++t) {
        changes.WriteWord(records_.TrainingPos[t][f],
                          static_cast<int16_t>(now.TrainingValues[t][f]),
                          static_cast<int16_t>(was.TrainingValues[t][f]));
        changes.Write(records_.BuildingLevelPos[t][f], byte(now.BuildingLevels[t][f]),
                      byte(was.BuildingLevels[t][f]));
      }
      changes.Write(records_.BuildingLevelPos[kThievesGuildCopy][f],
                    byte(now.BuildingLevels[kThievesGuild][f]));
    }
    for (int f = 1; f <= kFaithCount; ++f) {
      if (!complete_[f]) continue;
      const int32_t city = records_.CityPos[f];
      changes.Write(city + kCityLevelOffset, byte(now.BuildingLevels[kCityLevelRow][f]),
                    byte(was.BuildingLevels[kCityLevelRow][f]));
      changes.WriteWord(city + kCityUnassignedOffset, now.Followers[kUnassigned][f],
                        was.Followers[kUnassigned][f]);
      for (int j = kMarket; j <= kMagistrate; ++j) {
        changes.Write(city + FollowerOffset(j), byte(now.Followers[j][f]),
                      byte(was.Followers[j][f]));
      }
    }
    return changes;
  }

  Console& console_;
  Screen& screen_;
  EditSession& session_;
  SaveGame& save_game_;
  const LocatedRecords& records_;
  const NameTables& names_;
  std::array<bool, kFaithCount + 1> complete_{};
  Cities cities_;
  Cities as_read_;
  int faith_ = 0;
  int column_ = kLevel;
  int row_ = 1;
};

}  // namespace

EditOutcome EditCities(Console& console, EditSession& session) {
  return CityEditor(console, session).Run();
}

}  // namespace sgedit
