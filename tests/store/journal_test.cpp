// SPDX-License-Identifier: MIT
// The rollback journal's format: what is written is read back, and any
// damage to it is seen as damage.
#include "store/journal.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace sgedit {
namespace {

// Show Map's change: every fourth byte of the map set to one value.
std::vector<JournalEntry> MapCells() {
  std::vector<JournalEntry> cells;
  for (int k = 0; k < 16384; ++k) {
    cells.push_back({131108 + 4 * k, static_cast<uint8_t>(k % 7), 255});
  }
  return cells;
}

TEST(JournalTest, ReadsBackWhatWasWrittenAndRefusesAnyDamage) {
  const std::vector<std::vector<JournalEntry>> changes = {
      // Far apart: one run each.
      {{7, 1, 2}, {131108, 0, 255}},
      // A run of one new value, one of several, and one alone.
      {{100, 1, 9}, {104, 2, 9}, {108, 3, 9}, {109, 4, 5}, {110, 5, 6}, {200000, 6, 7}},
      MapCells(),
  };
  for (const std::vector<JournalEntry>& entries : changes) {
    Journal journal{
        "/games/SAVEGAME/GAME1.SAV", 2049, 77, 123456789, 262144, 0xFEEDFACE, entries, 0xC0FFEE};
    journal.screen = "Show Map";
    const std::vector<uint8_t> bytes = EncodeJournal(journal);
    const DecodedJournal back = DecodeJournal(bytes);
    ASSERT_EQ(back.kind, JournalKind::kWhole);
    EXPECT_EQ(back.size, bytes.size());
    EXPECT_EQ(back.journal.path, journal.path);
    EXPECT_EQ(back.journal.device, 2049u);
    EXPECT_EQ(back.journal.file_id, 77u);
    EXPECT_EQ(back.journal.born_ns, 123456789);
    EXPECT_EQ(back.journal.length, 262144);
    EXPECT_EQ(back.journal.digest, 0xFEEDFACEu);
    EXPECT_EQ(back.journal.digest_after, 0xC0FFEEu);
    EXPECT_EQ(back.journal.screen, "Show Map");
    ASSERT_EQ(back.journal.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      const JournalEntry& e = back.journal.entries[i];
      ASSERT_EQ(std::tuple(e.offset, e.old_value, e.new_value),
                std::tuple(entries[i].offset, entries[i].old_value, entries[i].new_value))
          << "entry " << i << " of " << entries.size();
    }

    // Every cut short and every flipped bit of the runs is damage (a few
    // of each for the large one).
    const size_t step = bytes.size() / 200 + 1;
    for (size_t cut = kSpentMarkSize; cut < bytes.size(); cut += step) {
      EXPECT_EQ(DecodeJournal(std::span(bytes).first(cut)).kind, JournalKind::kDamaged)
          << "cut at " << cut;
    }
    for (size_t at = 8; at < bytes.size(); at += step) {
      std::vector<uint8_t> flipped = bytes;
      flipped[at] ^= 1;
      EXPECT_EQ(DecodeJournal(flipped).kind, JournalKind::kDamaged) << "flipped at " << at;
    }
  }
  EXPECT_EQ(DecodeJournal({}).kind, JournalKind::kSpent) << "an empty file stands for nothing";
}

TEST(JournalTest, ShowMapsChangeTakesAByteForEachCell) {
  const Journal journal{"/games/SAVEGAME/GAME1.SAV", 1, 2, 3, 262144, 4, MapCells(), 5};
  EXPECT_LT(EncodeJournal(journal).size(), 16384u + 256u);
}

TEST(JournalTest, NoJournalStartsWithAHeadOfZerosNotEvenASpentOne) {
  // What tells the room after the last journal from one more.
  for (const std::string& path : {std::string("/games/SAVEGAME/GAME1.SAV"), std::string()}) {
    const Journal journal{path, 0, 1, 0, 8, 0, {{2, 'c', 'Z'}}, 0};
    std::vector<uint8_t> bytes = EncodeJournal(journal);
    std::fill_n(bytes.begin(), kSpentMarkSize, 0);
    ASSERT_EQ(DecodeJournal(bytes).kind, JournalKind::kSpent);
    ASSERT_GE(bytes.size(), kJournalHeadSize);
    EXPECT_FALSE(std::all_of(bytes.begin(), bytes.begin() + kJournalHeadSize,
                             [](uint8_t b) { return b == 0; }))
        << "path '" << path << "'";
  }
}

}  // namespace
}  // namespace sgedit
