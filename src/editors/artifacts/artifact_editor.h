// SPDX-License-Identifier: MIT
// Exchanging one artifact a located character holds for another: the choice
// of the artifact held now, the search for its slot near the character's name,
// and the change screen that writes the replacement's code into that slot.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "editors/character/character_lookup.h"
#include "editors/edit_outcome.h"
#include "editors/edit_session.h"
#include "savegame/save_file.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

// The slot offsets a search keeps; further accepted slots are only counted.
inline constexpr int kArtifactMatchCapacity = 20;

// The artifact choice and its search's results, for one run of the editor.
struct ArtifactChoice {
  // Sorted position (1-95) into ArtifactNames and ArtifactNumbers of the
  // artifact picked on the choice screen.
  int16_t SelectedArtifact = 1;
  // Every slot the last search accepted.
  int16_t ArtifactMatchCount = 0;
  // The code-byte offsets of the first accepted slots, in the order found;
  // entry 0 is not used.
  std::array<int32_t, kArtifactMatchCapacity + 1> ArtifactMatches{};
  // The code byte the change screen overwrites.
  int32_t ArtifactPos = 0;
};

// The whole flow: the character's lookup, the choice, the search, and the
// change screen when exactly one slot holds the chosen artifact; otherwise
// the user is told that it was not found or that its slot is not clear.
EditOutcome EditArtifacts(Console& console, EditSession& session);

// The choice screen, always starting on sorted position 1. SelectedArtifact
// is the highlighted position on return. True when the user chose it with
// Enter, false when the screen was left with Esc.
bool ChooseArtifact(Console& console, const EditSession& session, const CharacterLookup& lookup,
                    ArtifactChoice& choice);

// Looks for the selected artifact's code in the slots that begin within
// kArtifactSearchLength bytes of CharacterPos. A slot whose byte 18 is 128 is
// the only match, whatever was accepted before it. No screen output.
void FindArtifact(SaveGame& save_game, const NameTables& names, const CharacterLookup& lookup,
                  ArtifactChoice& choice);

// The change screen, starting on the selected (found) artifact. After
// confirmation writes the highlighted artifact's code at ArtifactPos, the only
// byte it ever writes.
EditOutcome ChangeArtifact(Console& console, EditSession& session, const CharacterLookup& lookup,
                           const ArtifactChoice& choice);

}  // namespace sgedit
