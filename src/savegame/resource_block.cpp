// SPDX-License-Identifier: MIT

#include "savegame/resource_block.h"

namespace sgedit {
namespace {

bool IsNameCharacter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == ' ' || b == '_' || b == '-' ||
         b == '\'';
}

// Whether a run still open when the range ends counts as a name.
enum class OpenRun { kCounts, kIgnored };

// The first run of at least two name characters in [first, last]. A run
// counts once a byte that is not a name character ends it; one that reaches
// last only when open_run says so.
std::optional<NameRun> FindName(SaveGame& save_game, int64_t first, int64_t last,
                                OpenRun open_run) {
  NameRun run;
  for (int64_t p = first; p <= last; ++p) {
    const uint8_t b = save_game.ReadSaveByte(p);
    if (IsNameCharacter(b)) {
      if (run.text.empty()) run.first = static_cast<int32_t>(p);
      run.text.push_back(static_cast<char>(b));
    } else if (run.text.size() >= kShortestResourceName) {
      return run;
    } else {
      run.text.clear();
    }
  }
  if (open_run == OpenRun::kCounts && run.text.size() >= kShortestResourceName) return run;
  return std::nullopt;
}

}  // namespace

int64_t FirstNameSearchStart(const LocatedRecords& records) {
  return int64_t{records.PlrTagPos} + kResourceNameSearchStart;
}

std::optional<NameRun> FindFirstName(SaveGame& save_game, const LocatedRecords& records) {
  return FindName(save_game, FirstNameSearchStart(records), records.RegTagPos, OpenRun::kCounts);
}

std::optional<NameRun> FindNextName(SaveGame& save_game, const LocatedRecords& records,
                                    const NameRun& declined) {
  return FindName(save_game, int64_t{declined.first} + static_cast<int64_t>(declined.text.size()),
                  records.RegTagPos, OpenRun::kIgnored);
}

bool LooksLikeThePlayersBlock(SaveGame& save_game, int32_t name_pos) {
  for (const int32_t offset : kResourceZeroChecks) {
    if (save_game.ReadSaveByte(int64_t{name_pos} + offset) != 0) return false;
  }
  for (const int32_t offset : kResourceOneChecks) {
    if (save_game.ReadSaveByte(int64_t{name_pos} + offset) != 1) return false;
  }
  return true;
}

int32_t ResourceCounterOffset(int32_t name_pos, int counter) {
  return name_pos + kAleOffset + kCounterSpacing * (counter - kAle);
}

}  // namespace sgedit
