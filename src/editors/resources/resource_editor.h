// SPDX-License-Identifier: MIT
// "Edit Resources": the player's four resource counters (Ale, Fame, Gold and
// Crystals), found at fixed distances before a character name in the player
// section, shown on one screen and written back in place after a confirmation.
#pragma once

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"

namespace sgedit {

// Finds the name between the "LS_PLR" and "LS_REG" tags that anchors the
// counters, asking the user when the block around it does not look like the
// player's, then edits the counters. Everything is read afresh on every call
// and nothing is kept afterwards; the file changes only after "Y" to the save
// question. Returns to the caller after a message, after Esc, or after the
// save question.
EditOutcome EditResources(Console& console, EditSession& session);

}  // namespace sgedit
