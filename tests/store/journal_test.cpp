// SPDX-License-Identifier: MIT
// The rollback journal's format: what is written is read back, and any
// damage to it is seen as damage.
#include "store/journal.h"

#include <gtest/gtest.h>

namespace sgedit {
namespace {

TEST(JournalTest, ReadsBackWhatWasWrittenAndRefusesAnyDamage) {
  const Journal journal{"/games/SAVEGAME/GAME1.SAV",   2049,    77, 123456789, 262144, 0xFEEDFACE,
                        {{7, 1, 2}, {131108, 0, 255}}, 0xC0FFEE};
  const std::vector<uint8_t> bytes = EncodeJournal(journal);
  const DecodedJournal back = DecodeJournal(bytes);
  ASSERT_EQ(back.kind, JournalKind::kWhole);
  EXPECT_EQ(back.journal.path, journal.path);
  EXPECT_EQ(back.journal.device, 2049u);
  EXPECT_EQ(back.journal.file_id, 77u);
  EXPECT_EQ(back.journal.born_ns, 123456789);
  EXPECT_EQ(back.journal.length, 262144);
  EXPECT_EQ(back.journal.digest, 0xFEEDFACEu);
  EXPECT_EQ(back.journal.digest_after, 0xC0FFEEu);
  ASSERT_EQ(back.journal.entries.size(), 2u);
  EXPECT_EQ(back.journal.entries[1].offset, 131108);
  EXPECT_EQ(back.journal.entries[1].new_value, 255);
  EXPECT_EQ(back.journal.entries[0].old_value, 1);

  for (size_t cut = kSpentMarkSize; cut < bytes.size(); ++cut) {
    EXPECT_EQ(DecodeJournal(std::span(bytes).first(cut)).kind, JournalKind::kDamaged)
        << "cut at " << cut;
  }
  std::vector<uint8_t> flipped = bytes;
  flipped[20] ^= 1;
  EXPECT_EQ(DecodeJournal(flipped).kind, JournalKind::kDamaged);
  EXPECT_EQ(DecodeJournal({}).kind, JournalKind::kSpent) << "an empty file stands for nothing";
}

}  // namespace
}  // namespace sgedit
