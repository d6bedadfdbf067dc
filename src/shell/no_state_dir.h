// SPDX-License-Identifier: MIT
// What the commands that need the state directory say without one.
#pragma once

namespace sgedit {

inline constexpr char kNoStateDirMessage[] =
    "sgedit: no state directory: set XDG_STATE_HOME or HOME\n";

}  // namespace sgedit
