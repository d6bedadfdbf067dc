// SPDX-License-Identifier: MIT

#include "editors/unit/unit_editor.h"

#include <algorithm>
#include <optional>
#include <string>

#include "console/field_editor.h"
#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"

namespace sgedit {
namespace {

// Lets the user change one character's faith, class, experience and hit points on a single screen,
// then writes the result after a confirmation. EditUnit looks the character up, reads its fields,
// runs the screen on a copy and passes both the copy and the values read to CommitUnit. Inside
// UnitScreen, Run alternates Redraw with a key handler for the current field until one reports
// that the screen is left. Faith and class live in the screen's own members until KeepSelection
// copies them out, while the number fields edit the caller's UnitFields directly.
enum Field { kFaith = 1, kClass = 2, kExperience = 3, kHitPoints = 4 };
constexpr int kFieldCount = 4;

constexpr int kFaithColumn = 10;
constexpr int kClassColumn = 25;
constexpr int kNumberRow = 11;
// The ">" marker takes the column before each field. Here that is 46, so a class name starting at
// column 25 has 21 cells before it touches the marker.
constexpr int kExperienceColumn = 47;
constexpr int kHitPointsColumn = 65;
// List entries count from 1, so the first one is on row 11, level with kNumberRow.
int ListRow(int index) { return 10 + index; }

// Class names are drawn padded to the widest of all faiths', so that a longer
// name of the previous faith is wiped; a fixed run of blanks after a long name
// would reach the experience on the first row.
size_t WidestClassName(const NameTables& names) {
  size_t widest = 0;
  for (int f = 1; f <= kNamedFaiths; ++f) {
    for (int j = 1; j <= kClassesPerFaith; ++j)
      widest = std::max(widest, names.ClassNames[f][j].size());
  }
  return widest;
}

class UnitScreen {
 public:
  UnitScreen(Console& console, const EditSession& session, const CharacterLookup& character,
             UnitFields& unit)
      : console_(console),
        screen_(console.screen),
        names_(session.Names()),
        unit_(unit),
        class_width_(WidestClassName(names_)) {
    // Both values index the name tables directly, so the caller must pass a faith and class that
    // exist there. Previous and current start equal, which makes the first Redraw clear a marker
    // on the selected row only.
    faith_ = previous_faith_ = unit.UnitFaith;
    class_ = previous_class_ = unit.UnitClass;
    DrawFixedParts(session.Path(), character.CharacterName);
  }

  // True when the user asked to save.
  bool Run() {
    for (;;) {
      Redraw();
      const bool done = field_ == kFaith || field_ == kClass ? SelectionKeys() : NumberField();
      // A handler returns false after a move to another entry or field, which leads to a fresh
      // Redraw. When it returns true, escaped_ alone decides between saving and leaving.
      if (done) return !escaped_;
    }
  }

 private:
  void DrawFixedParts(const std::string& path, const std::string& character_name) {
    screen_.DrawFrame();
    screen_.PrintAt(2, 5, "File Name:");
    PrintPathLine(screen_, 2, 25, "", path);
    screen_.PrintAt(3, 5, "Character Name:");
    screen_.PrintAt(3, 25, character_name);
    screen_.PrintAt(4, 5, "Faith:");
    // Drawn once from the values passed in, so these rows keep showing the original faith and
    // class while the lists below change.
    screen_.PrintAt(4, 25, names_.FaithNames[unit_.UnitFaith]);
    screen_.PrintAt(5, 5, "Character Class:");
    screen_.PrintAt(5, 25, names_.ClassNames[unit_.UnitFaith][unit_.UnitClass]);
    screen_.PrintAt(9, 10, "Faiths");
    screen_.PrintAt(9, 25, "Class");
    screen_.PrintAt(9, 47, "Experience");
    screen_.PrintAt(9, 65, "Current HPs");
    for (int f = 1; f <= kNamedFaiths; ++f) {
      screen_.PrintAt(ListRow(f), kFaithColumn, names_.FaithNames[f]);
    }
  }

  void Redraw() {
    // The whole class list is redrawn because its names depend on the selected faith. Plain
    // printing also removes the old highlight.
    for (int j = 1; j <= kClassesPerFaith; ++j) {
      screen_.PrintAt(ListRow(j), kClassColumn - 1, " ");
      screen_.PrintAt(ListRow(j), kClassColumn, PaddedClassName(j));
    }
    screen_.PrintAt(kNumberRow, kExperienceColumn, FieldText(unit_.UnitExperience, 5));
    screen_.PrintAt(kNumberRow, kHitPointsColumn, FieldText(unit_.UnitHitPoints, 3));
    // Old markers are blanked before the new one is drawn. When only the field changed, previous
    // and current rows are the same, and the reverse order would wipe the new marker.
    screen_.PrintAt(ListRow(previous_faith_), kFaithColumn - 1, " ");
    screen_.PrintAt(ListRow(previous_class_), kClassColumn - 1, " ");
    screen_.PrintAt(kNumberRow, kExperienceColumn - 1, " ");
    screen_.PrintAt(kNumberRow, kHitPointsColumn - 1, " ");
    screen_.ClearMessageRows();
    screen_.PrintAt(kFirstMessageRow, 1, "Use up, down, right, and left arrorws to select fields.");
    screen_.PrintAt(kSecondMessageRow, 1, "Press <Enter> to save or <ESC> to exit.");
    if (field_ == kFaith) {
      screen_.PrintHighlighted(ListRow(faith_), kFaithColumn - 1, ">");
      // The faith list is not redrawn as a whole, so the entry just left is printed plain here. If
      // the selection did not move, SelectionKeys highlights it again.
      screen_.PrintAt(ListRow(previous_faith_), kFaithColumn, names_.FaithNames[previous_faith_]);
    } else if (field_ == kClass) {
      screen_.PrintHighlighted(ListRow(class_), kClassColumn - 1, ">");
    }
  }

  // The faith and class lists. Returns true when the screen is left.
  bool SelectionKeys() {
    for (;;) {
      screen_.PrintHighlighted(ListRow(faith_), kFaithColumn, names_.FaithNames[faith_]);
      screen_.PrintHighlighted(ListRow(class_), kClassColumn, PaddedClassName(class_));
      const Key key = console_.ReadKey();
      if (keys::IsExtended(key)) {
        // Remembered before the move, so that Redraw knows which rows to clean up.
        previous_faith_ = faith_;
        previous_class_ = class_;
        switch (keys::ScanCode(key)) {
          case keys::kUpCode:
            MoveInList(-1);
            return false;
          case keys::kDownCode:
            MoveInList(+1);
            return false;
          case keys::kLeftCode:
            field_ = MoveSelection(field_, -1, kFieldCount);
            return false;
          case keys::kRightCode:
            field_ = MoveSelection(field_, +1, kFieldCount);
            return false;
          default:
            // Continues the for loop, not the switch: an unused extended key just waits for
            // another.
            continue;
        }
      }
      if (key == keys::kEnter) return KeepSelection();
      if (key == keys::kEsc) {
        escaped_ = true;
        return true;
      }
    }
  }

  std::string PaddedClassName(int j) const {
    // Uses the faith selected on screen, not the one in unit_, so the names follow the list at
    // once. Taking the larger size means a name is never cut.
    std::string name = names_.ClassNames[faith_][j];
    name.resize(std::max(name.size(), class_width_), ' ');
    return name;
  }

  void MoveInList(int step) {
    // A change of faith keeps the class number: with class 3 selected, the new faith's class 3
    // becomes the selection.
    if (field_ == kFaith) faith_ = MoveSelection(faith_, step, kNamedFaiths);
    if (field_ == kClass) class_ = MoveSelection(class_, step, kClassesPerFaith);
  }

  // Experience or hit points, typed in place. Returns true when the screen is left.
  bool NumberField() {
    const int column = field_ == kExperience ? kExperienceColumn : kHitPointsColumn;
    for (;;) {
      screen_.PrintHighlighted(kNumberRow, column - 1, ">");
      screen_.PrintHighlighted(ListRow(class_), kClassColumn, names_.ClassNames[faith_][class_]);
      const FieldResult result =
          field_ == kExperience
              ? EditLongField(console_, kNumberRow, column, unit_.UnitExperience, 0, 32000, 5)
              : EditIntegerField(console_, kNumberRow, column, unit_.UnitHitPoints, 0, 255, 3);
      // Set before the exits are examined, so that an arrow exit carries it along. Each later
      // number edit overwrites it.
      escaped_ = result.escaped;
      if (result.exit == FieldExit::kRight) {
        field_ = MoveSelection(field_, +1, kFieldCount);
        return false;
      }
      if (result.exit == FieldExit::kLeft) {
        field_ = MoveSelection(field_, -1, kFieldCount);
        return false;
      }
      // Tested before the Esc check, but escaped_ still makes Run return false if this edit saw
      // Esc.
      if (result.exit == FieldExit::kSave) return KeepSelection();
      // An exit that matches none of these tests, without Esc, edits the same field again.
      if (escaped_) return true;
    }
  }

  // Returns true so that callers can pass it on as "the screen is left".
  bool KeepSelection() {
    unit_.UnitFaith = static_cast<int16_t>(faith_);
    unit_.UnitClass = static_cast<int16_t>(class_);
    return true;
  }

  Console& console_;
  Screen& screen_;
  const NameTables& names_;
  UnitFields& unit_;
  // Initialised from names_, which therefore has to stay declared above it.
  const size_t class_width_;
  int faith_;
  int class_;
  int previous_faith_;
  int previous_class_;
  int field_ = kFaith;
  // Whether the last field edit saw Esc, or Esc ended the lists. An Esc in a
  // number field that another key then had to end still counts when the user
  // moves on to the lists and leaves the screen from there: nothing is saved.
  bool escaped_ = false;
};

}  // namespace

EditOutcome EditUnit(Console& console, EditSession& session) {
  const std::optional<CharacterLookup> character = LookUpCharacter(console, session);
  if (!character) return EditOutcome::kFailed;
  const std::optional<UnitFields> as_read =
      ValidateCharacter(console, session.Game(), session.Names(), *character);
  if (!as_read) return EditOutcome::kFailed;
  // The screen works on this copy, so as_read still holds the original values for the commit.
  UnitFields unit = *as_read;
  if (!EditUnitScreen(console, session, *character, unit)) return EditOutcome::kLeft;
  return CommitUnit(console, session, *character, unit, *as_read);
}

bool EditUnitScreen(Console& console, const EditSession& session, const CharacterLookup& character,
                    UnitFields& unit) {
  return UnitScreen(console, session, character, unit).Run();
}

EditOutcome CommitUnit(Console& console, EditSession& session, const CharacterLookup& character,
                       const UnitFields& unit, const UnitFields& as_read) {
  if (!AskYesNo(console, "Are you sure you want to save? (Y/N)")) return EditOutcome::kLeft;
  const int32_t pos = character.CharacterPos;
  const auto class_code = [&](const UnitFields& u) {
    return static_cast<uint8_t>(session.Names().ClassCodes[u.UnitFaith][u.UnitClass]);
  };
  ChangeSet changes;
  changes.screen = "Edit Unit";
  changes.summary = character.CharacterName;
  // Experience is stored in 16 bits; the field keeps within them.
  changes.WriteWord(pos + kExperienceLowOffset, static_cast<int16_t>(unit.UnitExperience),
                    static_cast<int16_t>(as_read.UnitExperience));
  changes.Write(pos + kClassCodeOffset, class_code(unit), class_code(as_read));
  changes.Write(pos + kHitPointsOffset, static_cast<uint8_t>(unit.UnitHitPoints),
                static_cast<uint8_t>(as_read.UnitHitPoints));
  if (!session.Commit(console, changes)) return EditOutcome::kFailed;
  console.screen.PrintAt(kSecondMessageRow, 1,
                         "Not all changes will take place until after first battle.");
  PressAnyKey(console, kThirdMessageRow, 1);
  return EditOutcome::kSaved;
}

}  // namespace sgedit
