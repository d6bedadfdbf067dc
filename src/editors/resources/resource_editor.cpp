#include "editors/resources/resource_editor.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "console/field_editor.h"
#include "console/name_glyphs.h"
#include "console/prompts.h"
#include "console/selection.h"
#include "editors/commit_report.h"

namespace sgedit {
namespace {

enum Counter { kAle = 1, kFame = 2, kGold = 3, kCrystals = 4 };
constexpr int kCounterCount = 4;
constexpr std::array<std::string_view, kCrystals + 1> kCounterLabels = {
    "", "Ale:", "Fame:", "Gold:", "Crystals:"};

// The name search starts past the "LS_PLR" tag and the byte after it.
constexpr int64_t kNameSearchStart = 7;
constexpr size_t kShortestName = 2;

// The player's block around its name: two bytes that hold 0 before it, two
// that hold 1 after it, and the four 16-bit counters 12 bytes apart.
constexpr std::array<int32_t, 2> kZeroCheckOffsets = {-280, -276};
constexpr std::array<int32_t, 2> kOneCheckOffsets = {35, 39};
constexpr int32_t kAleOffset = -103;
constexpr int32_t kCounterSpacing = 12;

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

bool IsNameCharacter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == ' ' || b == '_' || b == '-' ||
         b == '\'';
}

struct NameRun {
  int32_t first = 0;
  std::string text;
};

// Whether a run still open when the range ends counts as a name.
enum class OpenRun { kCounts, kIgnored };

// What one run of the editor found: the name the counters hang on, and the
// counters as signed 16-bit values, indexed by Counter.
struct LocatedResources {
  int32_t NamePos = 0;
  std::array<int16_t, kCrystals + 1> Resources{};
};

class ResourceEditor {
 public:
  ResourceEditor(Console& console, SaveGame& save_game, StateStore& state,
                 const LocatedRecords& records, const std::string& save_game_path)
      : console_(console),
        screen_(console.screen),
        save_game_(save_game),
        state_(state),
        records_(records),
        save_game_path_(save_game_path) {}

  EditOutcome Run() {
    if (!Locate()) return EditOutcome::kFailed;
    ReadCounters();
    DrawScreen();
    return Edit();
  }

 private:
  // Offsets past the 32-bit range lie beyond every file and read as 0, as
  // every other byte outside the file does.
  uint8_t ByteAt(int64_t offset) {
    if (offset > std::numeric_limits<int32_t>::max()) return 0;
    return save_game_.ReadSaveByte(static_cast<int32_t>(offset));
  }

  // The first run of at least two name characters in [first, last]. A run
  // counts once a byte that is not a name character ends it; one that reaches
  // last only when open_run says so.
  std::optional<NameRun> FindName(int64_t first, int64_t last, OpenRun open_run) {
    NameRun run;
    for (int64_t p = first; p <= last; ++p) {
      const uint8_t b = ByteAt(p);
      if (IsNameCharacter(b)) {
        if (run.text.empty()) run.first = static_cast<int32_t>(p);
        run.text.push_back(static_cast<char>(b));
      } else if (run.text.size() >= kShortestName) {
        return run;
      } else {
        run.text.clear();
      }
    }
    if (open_run == OpenRun::kCounts && run.text.size() >= kShortestName) return run;
    return std::nullopt;
  }

  bool LooksLikeThePlayersBlock() {
    const int64_t name_pos = found_.NamePos;
    for (const int32_t offset : kZeroCheckOffsets) {
      if (ByteAt(name_pos + offset) != 0) return false;
    }
    for (const int32_t offset : kOneCheckOffsets) {
      if (ByteAt(name_pos + offset) != 1) return false;
    }
    return true;
  }

  bool UserOwns(const NameRun& name) {
    screen_.PrintAt(kSecondMessageRow, 1, "Is " + name.text + " one of your characters? (Y/N)");
    return WaitForEitherKey(console_, "Y", "N") == "Y";
  }

  // Sets NamePos; false when the run ends without a block to edit.
  bool Locate() {
    const std::optional<NameRun> first = FindName(int64_t{records_.PlrTagPos} + kNameSearchStart,
                                                  records_.RegTagPos, OpenRun::kCounts);
    if (!first) {
      ShowMessage(console_, {"Unable to find resources."});
      return false;
    }
    found_.NamePos = first->first;
    if (LooksLikeThePlayersBlock()) return true;

    screen_.ClearMessageRows();
    screen_.PrintAt(kFirstMessageRow, 1, "Cannot find resources by first method.");
    if (UserOwns(*first)) return true;
    // Only the one run that follows the first name is offered, and only when
    // something ends it before "LS_REG".
    const std::optional<NameRun> second =
        FindName(int64_t{first->first} + static_cast<int64_t>(first->text.size()),
                 records_.RegTagPos, OpenRun::kIgnored);
    if (second) {
      screen_.ClearMessageRows();
      if (UserOwns(*second)) {
        found_.NamePos = second->first;
        return true;
      }
    }
    ShowMessage(console_, {"Cannot find resources."});
    return false;
  }

  // The low byte of counter; its high byte follows it. Before the start of the
  // file when the name lies too close to it: such bytes read as 0, and
  // WriteSaveByte refuses them. Ale's low byte is the lowest of the eight and
  // is written first, so such a block fails its commit before any byte lands.
  int32_t CounterOffset(int counter) const {
    return found_.NamePos + kAleOffset + kCounterSpacing * (counter - kAle);
  }

  void ReadCounters() {
    for (int j = kAle; j <= kCrystals; ++j) {
      found_.Resources[j] = save_game_.ReadSaveWord(CounterOffset(j));
    }
    as_read_ = found_.Resources;
  }

  void DrawScreen() {
    screen_.DrawFrame();
    PrintPathLine(screen_, 2, 2, "Editing ", save_game_path_);
    for (int j = kAle; j <= kCrystals; ++j) {
      screen_.PrintAt(CounterRow(j), kLabelColumn, kCounterLabels[j]);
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
    for (int j = kAle; j <= kCrystals; ++j) {
      changes.WriteWord(CounterOffset(j), found_.Resources[j], as_read_[j]);
    }
    return CommitAndReport(console_, save_game_, state_, changes) ? EditOutcome::kSaved
                                                                  : EditOutcome::kFailed;
  }

  Console& console_;
  Screen& screen_;
  SaveGame& save_game_;
  StateStore& state_;
  const LocatedRecords& records_;
  const std::string& save_game_path_;
  LocatedResources found_;
  std::array<int16_t, kCrystals + 1> as_read_{};
};

}  // namespace

EditOutcome EditResources(Console& console, SaveGame& save_game, StateStore& state,
                          const LocatedRecords& records, const std::string& save_game_path) {
  return ResourceEditor(console, save_game, state, records, save_game_path).Run();
}

}  // namespace sgedit
