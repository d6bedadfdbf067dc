#include "savegame/structure_scan.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "console/prompts.h"
#include "savegame/byte_search.h"

namespace sgedit {
namespace {

constexpr int64_t kProgressInterval = 50000;
constexpr int kProgressRow = 24;

constexpr uint8_t kCityMarker = 252;
constexpr int kCityCheckOffset = 764;
constexpr uint8_t kCityCheckValue = 4;
constexpr int kCityFaithOffset = 48;
constexpr int kMaxCities = 8;

constexpr uint8_t kBuildingMarker = 68;
constexpr int kBuildingCheckBehind = 7;
constexpr uint8_t kBuildingCheckValue = 2;
constexpr int kBuildingMinDistance = 111;
constexpr int kBuildingFaithOffset = 12;
constexpr int kBuildingLevelOffset = 20;
constexpr int kTrainingBeforeNextMarker = 31;
// Where the training value of the last record lies: the same place as for the
// others when records follow each other every 112 bytes.
constexpr int kLastTrainingOffset = 81;
constexpr int kMaxBuildings = 32;

// The file is read in aligned blocks. Each block is read with a margin on
// both sides, so that the record tests at any position of the block can look
// back 7 bytes and ahead 764 bytes without another read.
constexpr int64_t kBlockSize = 1 << 20;
constexpr int64_t kMargin = 4096;
static_assert(kMargin > kCityCheckOffset && kMargin > kBuildingCheckBehind);

class BlockWindow {
 public:
  explicit BlockWindow(SaveGame& save_game)
      : save_game_(save_game),
        buffer_(static_cast<uint8_t*>(std::aligned_alloc(kMargin, kBlockSize + 2 * kMargin))) {}

  void Load(int64_t block_start) {
    start_ = block_start;
    save_game_.ReadBlock(block_start - kMargin,
                         std::span<uint8_t>(buffer_.get(), kBlockSize + 2 * kMargin));
  }
  const uint8_t* At(int64_t offset) const { return buffer_.get() + kMargin + (offset - start_); }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  SaveGame& save_game_;
  std::unique_ptr<uint8_t, Free> buffer_;
  int64_t start_ = 0;
};

struct BuildingRow {
  int32_t next = 0;
  int32_t level = 0;
  int32_t faith = 0;
};

// The records accepted during the "LS_USE" scan.
struct RecordCollector {
  LocatedRecords& records;
  int city_count = 0;
  int building_count = 0;
  int64_t last_building_pos = 0;
  // Row r describes the r-th accepted building record; row r + 1 only ever
  // carries a next field, the training place of record r when it is the last.
  std::array<BuildingRow, kMaxBuildings + 2> rows{};

  bool WantsRecords() const { return city_count < kMaxCities || building_count < kMaxBuildings; }

  void Test(const uint8_t* at, int64_t p) {
    if (*at == kCityMarker && city_count < kMaxCities) {
      if (at[kCityCheckOffset] != kCityCheckValue) return;
      ++city_count;
      // A faith byte of 8 or more names no faith: the record counts, but it
      // fills no slot.
      const uint8_t faith_byte = at[kCityFaithOffset];
      if (faith_byte < kFaithCount) records.CityPos[faith_byte + 1] = static_cast<int32_t>(p);
    } else if (*at == kBuildingMarker && building_count < kMaxBuildings) {
      if (at[1] != 0 || at[-kBuildingCheckBehind] != kBuildingCheckValue ||
          p < last_building_pos + kBuildingMinDistance) {
        return;
      }
      const int r = ++building_count;
      const auto pos = static_cast<int32_t>(p);
      rows[r] = {pos - kTrainingBeforeNextMarker, pos + kBuildingLevelOffset,
                 pos + kBuildingFaithOffset};
      rows[r + 1].next = pos + kLastTrainingOffset;
      last_building_pos = p;
    }
  }

  // Turns the accepted building records into the per-faith tables: eight
  // groups of four consecutive records, the faith named by the first of each.
  void DeriveBuildingTables(SaveGame& save_game) {
    for (int r = 1; r <= building_count; ++r) rows[r].next = rows[r + 1].next;
    // A file with fewer than 32 records leaves its incomplete groups out, so
    // those faiths keep unlocated (0) slots that the editors skip. Likewise a
    // group whose faith byte is 8 or more names no faith and fills nothing.
    for (int g = 1; 4 * g <= building_count; ++g) {
      const BuildingRow& first = rows[4 * g - 3];
      const uint8_t faith_byte = save_game.ReadSaveByte(first.faith);
      if (faith_byte >= kFaithCount) continue;
      const int f = faith_byte + 1;
      records.TrainingPos[1][f] = first.next;
      records.TrainingPos[2][f] = rows[4 * g - 2].next;
      records.TrainingPos[3][f] = rows[4 * g].next;
      records.BuildingLevelPos[1][f] = first.level;
      records.BuildingLevelPos[2][f] = rows[4 * g - 2].level;
      records.BuildingLevelPos[3][f] = rows[4 * g].level;
      records.BuildingLevelPos[4][f] = rows[4 * g - 1].level;
    }
  }
};

// The first offset p >= from at which a progress dot is due: p + 1 is a
// multiple of the interval.
int64_t FirstDotAt(int64_t from) {
  return (from + kProgressInterval) / kProgressInterval * kProgressInterval - 1;
}

// Scans [from, end of file) for the six-byte tag, showing a dot every 50000
// bytes. Gives the tag's offset, or 0 when it is not there. The block reads
// see the same bytes, in the same order, as a scan byte by byte would.
int32_t FindTag(Console& console, SaveGame& save_game, int64_t from, std::string_view tag,
                RecordCollector* collector) {
  std::string progress = "Searching for " + std::string(tag);
  console.screen.PrintAt(kProgressRow, 1, std::string(79, ' '));
  const int64_t end = save_game.SaveGameLength();
  BlockWindow window(save_game);
  int64_t next_dot = FirstDotAt(from);
  for (int64_t p = from; p < end;) {
    const int64_t block_start = p - p % kBlockSize;
    const int64_t block_end = std::min(block_start + kBlockSize, end);
    window.Load(block_start);
    while (p < block_end) {
      if (p == next_dot) {
        progress += '.';
        console.screen.PrintAt(kProgressRow, 1, progress);
        console.ShowProgress();
        next_dot += kProgressInterval;
      }
      const uint8_t* at = window.At(p);
      const uint8_t* stop = window.At(std::min(block_end, next_dot));
      for (;;) {
        const bool records = collector != nullptr && collector->WantsRecords();
        at = records ? FindAnyOf(at, stop, 'L', kCityMarker, kBuildingMarker)
                     : static_cast<const uint8_t*>(std::memchr(at, 'L', stop - at));
        if (at == nullptr || at == stop) break;
        const int64_t q = p + (at - window.At(p));
        if (*at == 'L') {
          if (std::memcmp(at + 1, tag.data() + 1, tag.size() - 1) == 0) {
            console.screen.PrintAt(23, 1, std::string(tag) + " found.");
            return static_cast<int32_t>(q);
          }
        } else {
          collector->Test(at, q);
        }
        ++at;
      }
      p = std::min(block_end, next_dot);
    }
  }
  return 0;
}

bool RejectStructure(Console& console) {
  console.screen.ClearMessageRows();
  console.screen.PrintAt(22, 1, "File does not have correct structure.");
  PressAnyKey(console, 23, 1);
  return false;
}

}  // namespace

bool ScanSaveGame(Console& console, SaveGame& save_game, LocatedRecords& records) {
  records = LocatedRecords{};
  console.screen.ClearMessageRows();
  console.screen.PrintAt(22, 1, "Checking File Structure.");
  constexpr std::string_view kSprTag = "LS_SPR";
  for (size_t i = 0; i < kSprTag.size(); ++i) {
    if (save_game.ReadSaveByte(kSprTagOffset + static_cast<int32_t>(i)) !=
        static_cast<uint8_t>(kSprTag[i])) {
      console.screen.PrintAt(23, 1, "Map could not be found.");
      PressAnyKey(console, 24, 1);
      return false;
    }
  }
  console.screen.PrintAt(23, 1, "LS_MAP found.");
  records.SprTagPos = kSprTagOffset;

  RecordCollector collector{records};
  records.UseTagPos = FindTag(console, save_game, kSprTagOffset, "LS_USE", &collector);
  if (records.UseTagPos == 0) return RejectStructure(console);
  collector.DeriveBuildingTables(save_game);

  records.PlrTagPos = FindTag(console, save_game, records.UseTagPos, "LS_PLR", nullptr);
  if (records.PlrTagPos == 0) return RejectStructure(console);

  console.screen.ClearMessageRows();
  records.RegTagPos = FindTag(console, save_game, records.PlrTagPos, "LS_REG", nullptr);
  if (records.RegTagPos == 0) return RejectStructure(console);
  return true;
}

}  // namespace sgedit
