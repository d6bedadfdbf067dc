// SPDX-License-Identifier: MIT
// What the open of a saved game tells of a journal it found: a change cut
// short and undone, a journal kept aside, another sgedit at work.
#pragma once

#include "console/console.h"
#include "store/repair.h"

namespace sgedit {

// Shows what the repair did, when it did anything to tell, and waits for a
// key. False when the saved game must not be opened (the repair failed, or
// another sgedit is changing it).
bool ReportRepair(Console& console, const RepairOutcome& repair);

}  // namespace sgedit
