// SPDX-License-Identifier: MIT
// What the user is told of a saved game the structure scan turns away: the
// open screen shows it, and `sgedit --check` reports the same words.
#pragma once

namespace sgedit {

inline constexpr char kNoMapMessage[] = "Map could not be found.";
inline constexpr char kWrongStructureMessage[] = "File does not have correct structure.";
inline constexpr char kUnreadableMessage[] = "The saved game could not be read:";

}  // namespace sgedit
