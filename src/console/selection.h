// SPDX-License-Identifier: MIT
// Moving a highlighted selection through a list that runs round.
#pragma once

namespace sgedit {

// The position step places on from current in a list of count positions
// numbered from 1; past either end it continues from the other. |step| is at
// most count.
constexpr int MoveSelection(int current, int step, int count) {
  return (current - 1 + step + count) % count + 1;
}

}  // namespace sgedit
