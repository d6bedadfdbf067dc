// SPDX-License-Identifier: MIT

#include "editors/resources/resource_editor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/field_editor.h"
#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"
#include "savegame/resource_block.h"

namespace sgedit {
namespace {

constexpr int kCounterCount = kCrystals;

constexpr int kLabelColumn = 30;
// PrintIntegerRight ends the number in the column before this one.
constexpr int kValueColumn = 50;
// A counter is a 16-bit number: its text takes at most six cells ("-32768"),
// all blanked before it is drawn so that no sign or digit of a longer one
// stays.
constexpr int kValueShownWidth = 6;
constexpr int kFieldColumn = 45;
constexpr int kFieldWidth = 5;
constexpr int32_t kLowest = 0;
constexpr int32_t kHighest = 32000;

int CounterRow(int counter) { return counter + 4; }

// What one run of the editor found: the name the counters hang on, and the
// counters as signed 16-bit values, indexed by ResourceCounter.
struct LocatedResources {
  int32_t NamePos = 0;
  std::array<int16_t, kCrystals + 1> Resources{};
};

class ResourceEditor {
 public:
  ResourceEditor(Console& console, EditSession& session)
      : console_(console),
        screen_(console.screen),
        session_(session),
        save_game_(session.Game()),
        records_(session.Records()) {}

  EditOutcome Run() {
    if (!Locate()) return EditOutcome::kFailed;
    ReadCounters();
    DrawScreen();
    return Edit();
  }

 private:
  bool UserOwns(const NameRun& name) {
    screen_.PrintAt(kSecondMessageRow, 1, "Is " + name.text + " one of your characters? (Y/N)");
    return AnswerYesNo(console_);
  }

  // Sets NamePos; false when the run ends without a block to edit.
  bool Locate() {
    const std::optional<NameRun> first = FindFirstName(save_game_, records_);
    if (!first) {
      ShowMessage(console_, {"Unable to find resources."});
      return false;
    }
    found_.NamePos = first->first;
    if (LooksLikeThePlayersBlock(save_game_, found_.NamePos)) return true;

    screen_.ClearMessageRows();
    screen_.PrintAt(kFirstMessageRow, 1, "Cannot find resources by first method.");
    if (UserOwns(*first)) return true;
    if (const std::optional<NameRun> next = FindNextName(save_game_, records_, *first)) {
      screen_.ClearMessageRows();
      if (UserOwns(*next)) {
        found_.NamePos = next->first;
        return true;
      }
    }
    ShowMessage(console_, {"Cannot find resources."});
    return false;
  }

  // A block that starts before the file has counters at negative offsets;
  // they read as 0, and the commit refuses the whole change before it
  // writes anything.
  int32_t CounterOffset(int counter) const {
    return ResourceCounterOffset(found_.NamePos, counter);
  }

  void ReadCounters() {
    for (int j = kAle; j <= kCrystals; ++j) {
      found_.Resources[j] = save_game_.ReadSaveWord(CounterOffset(j));
    }
    as_read_ = found_.Resources;
  }

  void DrawScreen() {
    screen_.DrawFrame();
    PrintPathLine(screen_, 2, 2, "Editing ", session_.Path());
    for (int j = kAle; j <= kCrystals; ++j) {
      screen_.PrintAt(CounterRow(j), kLabelColumn, std::string(kResourceCounterNames[j]) + ":");
    }
    screen_.PrintAt(kFirstMessageRow, 1, "Use up or down arrows to select field.");
    screen_.PrintAt(kSecondMessageRow, 1, "Press <Enter> to save or <ESC> to exit.");
    screen_.PrintAt(kThirdMessageRow, 1, "Numbers over 9999 do not always display properly.");
  }

  EditOutcome Edit() {
    int field = kAle;
    for (;;) {
      for (int j = kAle; j <= kCrystals; ++j) {
        screen_.PrintAt(CounterRow(j), kValueColumn - kValueShownWidth,
                        std::string(kValueShownWidth, ' '));
        screen_.PrintIntegerRight(CounterRow(j), kValueColumn, found_.Resources[j]);
      }
      const FieldResult result =
          EditIntegerField(console_, CounterRow(field), kFieldColumn, found_.Resources[field],
                           kLowest, kHighest, kFieldWidth, kValueShownWidth);
      // The save is tested first: a field left with Esc may still end with
      // Enter when its shown number had to be brought within the limits, and
      // then the question is asked over the other counters.
      if (result.exit == FieldExit::kSave) return AskToSave();
      if (result.escaped) return EditOutcome::kLeft;
      if (result.exit == FieldExit::kUp) field = MoveSelection(field, -1, kCounterCount);
      if (result.exit == FieldExit::kDown) field = MoveSelection(field, +1, kCounterCount);
    }
  }

  EditOutcome AskToSave() {
    if (!AskYesNo(console_, "Do you want to save changes? (Y/N)")) return EditOutcome::kLeft;
    // Every counter goes back as the two bytes of its 16-bit pattern, so one
    // never edited is rewritten as the bytes it was read from. A failed commit
    // has shown its reason; a successful one shows nothing.
    ChangeSet changes;
    changes.screen = "Edit Resources";
    for (int j = kAle; j <= kCrystals; ++j) {
      changes.WriteWord(CounterOffset(j), found_.Resources[j], as_read_[j]);
      if (found_.Resources[j] == as_read_[j]) continue;
      if (!changes.summary.empty()) changes.summary += ", ";
      changes.summary += std::string(kResourceCounterNames[j]) + " " + std::to_string(as_read_[j]) +
                         " \u2192 " + std::to_string(found_.Resources[j]);
    }
    return session_.Commit(console_, changes) ? EditOutcome::kSaved : EditOutcome::kFailed;
  }

  Console& console_;
  Screen& screen_;
  EditSession& session_;
  SaveGame& save_game_;
  const LocatedRecords& records_;
  LocatedResources found_;
  std::array<int16_t, kCrystals + 1> as_read_{};
};

}  // namespace

EditOutcome EditResources(Console& console, EditSession& session) {
  return ResourceEditor(console, session).Run();
}

}  // namespace sgedit
