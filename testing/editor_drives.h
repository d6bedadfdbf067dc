// SPDX-License-Identifier: MIT
// Each editor of the menu driven on the standard game (BuildStandardGame) to
// one change, as a user makes it: the keys up to and including the "Y" of its
// save question. Tests run them on a failing disk, or record what each one
// stages.
#pragma once

#include <functional>
#include <vector>

#include "console/console.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"
#include "testing/savegame_builder.h"

namespace sgedit::testing {

struct EditorDrive {
  const char* name;
  std::vector<Key> keys_to_yes;
  std::function<EditOutcome(Console&)> run;
  const char* success;  // the editor's message after a good commit, if any
};

// The session is open on the standard game with this layout, its records
// located and its names built; it must outlive the drives. Show Map, Edit
// Unit (Aldric's experience to 2000), Edit Cities, Edit Resources, Change
// Artifact, in menu order.
std::vector<EditorDrive> StandardGameEditors(EditSession& session, const GameLayout& layout);

}  // namespace sgedit::testing
