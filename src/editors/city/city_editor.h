// SPDX-License-Identifier: MIT
// The city editor: the city of every faith on one paged grid of building
// levels, training values and followers, all saved together after a
// confirmation, or discarded with Esc.
#pragma once

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"

namespace sgedit {

// Reads the cities of all faiths afresh, lets the user edit them and, after
// "S" and "Y", writes them back through one commit. Only faiths whose city
// and building records were all located are shown and written; without any,
// the user is told so and nothing else happens.
EditOutcome EditCities(Console& console, EditSession& session);

}  // namespace sgedit
