// SPDX-License-Identifier: MIT
// What an editor's run came to, for its caller and its tests.
#pragma once

namespace sgedit {

enum class EditOutcome {
  // The user confirmed and every write reached the disk.
  kSaved,
  // The user left without saving (Esc, or "N" to the save question).
  kLeft,
  // Nothing was written although the user asked: there was nothing to edit,
  // or the commit failed. The user has been told why.
  kFailed,
};

}  // namespace sgedit
