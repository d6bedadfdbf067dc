// SPDX-License-Identifier: MIT

#include "store/change_set.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace sgedit {
namespace {

using Staged = std::tuple<int64_t, int, int>;  // offset, value, read_as (-1: none)

std::vector<Staged> Staging(const ChangeSet& changes) {
  std::vector<Staged> staged;
  for (const StagedByte& b : changes.Bytes()) {
    staged.emplace_back(b.offset, b.value, b.read_as ? *b.read_as : -1);
  }
  return staged;
}

TEST(ChangeSetTest, BytesStagedInAnyOrderComeOutAscendingOncePerOffset) {
  ChangeSet changes;
  changes.Write(20, 1, 9);
  changes.Write(10, 2);
  changes.Write(30, 3, 7);
  changes.Write(20, 4, 8);  // a later value wins; what was read first stays
  changes.Write(10, 5, 6);  // what was read fills in where nothing was
  changes.Write(15, 6);     // between two staged bytes
  changes.Write(30, 7);
  changes.WriteWord(40, -2, 0x1234);
  EXPECT_EQ(
      Staging(changes),
      (std::vector<Staged>{
          {10, 5, 6}, {15, 6, -1}, {20, 4, 9}, {30, 7, 7}, {40, 0xFE, 0x34}, {41, 0xFF, 0x12}}));
}

}  // namespace
}  // namespace sgedit
