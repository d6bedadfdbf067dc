// SPDX-License-Identifier: MIT
// "Show Map": makes the whole map of the saved game visible.
#pragma once

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"

namespace sgedit {

// Asks first; on "Y" writes 255 into the first byte of each of the 16384 map
// cells, as one commit.
EditOutcome RevealMap(Console& console, EditSession& session);

}  // namespace sgedit
