// SPDX-License-Identifier: MIT

#include "shell/structure_check.h"

#include <optional>
#include <string>

#include "console/progress_line.h"
#include "console/prompts.h"
#include "shell/scan_messages.h"

namespace sgedit {
namespace {

// Draws the structure scan on the message rows while it runs, then turns its verdict into a yes or
// no. CheckSaveGame passes a ScanOnScreen to ScanSaveGame, which reports back through the
// overridden callbacks. The progress line does not exist until SearchStarted makes it, so a Dot
// before the first search would reach into an empty optional.
class ScanOnScreen : public ScanProgress {
 public:
  explicit ScanOnScreen(Console& console) : console_(console) {}

  void MapFound() override { console_.screen.PrintAt(kSecondMessageRow, 1, "LS_MAP found."); }
  void SearchStarted(std::string_view tag) override {
    // The last search begins on cleared message rows.
    if (tag == kRegTag) console_.screen.ClearMessageRows();
    // Replaces the line of the previous search, so the dots that follow are added to this tag's
    // line.
    line_.emplace(console_, "Searching for " + std::string(tag));
    line_->Clear();
  }
  void Dot() override { line_->AddDot(); }
  void TagFound(std::string_view tag) override {
    console_.screen.PrintAt(kSecondMessageRow, 1, std::string(tag) + " found.");
  }

 private:
  Console& console_;
  std::optional<ProgressLine> line_;
};

}  // namespace

bool CheckSaveGame(Console& console, SaveGame& save_game, LocatedRecords& records) {
  Screen& screen = console.screen;
  screen.ClearMessageRows();
  screen.PrintAt(kFirstMessageRow, 1, "Checking File Structure.");
  ScanOnScreen progress(console);
  const ScanVerdict verdict = ScanSaveGame(save_game, records, progress);
  switch (verdict.result) {
    case ScanResult::kAccepted:
      return true;
    case ScanResult::kUnreadable:
      ShowMessage(console, {kUnreadableMessage, verdict.reason + "."});
      return false;
    case ScanResult::kNoMap:
      // Below what the scan showed, without clearing it.
      screen.PrintAt(kSecondMessageRow, 1, kNoMapMessage);
      // The prompt takes the third row because the message has just been put on the second.
      PressAnyKey(console, kThirdMessageRow, 1);
      return false;
    case ScanResult::kWrongStructure:
      ShowMessage(console, {kWrongStructureMessage});
      return false;
  }
  // Reached only by a value outside the enumerators, which counts as a refusal.
  return false;
}

}  // namespace sgedit
