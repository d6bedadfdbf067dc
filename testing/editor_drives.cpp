// SPDX-License-Identifier: MIT

#include "testing/editor_drives.h"

#include <stdexcept>

#include "editors/artifacts/artifact_editor.h"
#include "editors/character/character_lookup.h"
#include "editors/city/city_editor.h"
#include "editors/map/map_reveal.h"
#include "editors/resources/resource_editor.h"
#include "editors/unit/unit_editor.h"
#include "testing/test_support.h"

namespace sgedit::testing {

std::vector<EditorDrive> StandardGameEditors(EditSession& session, const GameLayout& layout) {
  // Aldric, a Human Warrior holding "Sword of Flames*" (artifact 10).
  CharacterLookup character;
  character.CharacterName = "Aldric";
  character.CharacterPos = static_cast<int32_t>(layout.character_names[0]);
  ScriptedConsole validate;
  const std::optional<UnitFields> unit =
      ValidateCharacter(validate.console, session.Game(), session.Names(), character);
  if (!unit) throw std::logic_error("Aldric is no valid character: not the standard game");
  UnitFields changed = *unit;
  changed.UnitExperience = 2000;
  ArtifactChoice artifacts;
  for (int k = 1; k <= kArtifactCount; ++k) {
    if (session.Names().ArtifactNumbers[k] == 10)
      artifacts.SelectedArtifact = static_cast<int16_t>(k);
  }
  artifacts.ArtifactPos = character.CharacterPos + static_cast<int32_t>(kFirstArtifactSlot);
  return {
      {"Show Map",
       {"Y"},
       [&session](Console& c) { return RevealMap(c, session); },
       "Map is now visible."},
      {"Edit Unit",
       {"Y"},
       [&session, character, changed, as_read = *unit](Console& c) {
         return CommitUnit(c, session, character, changed, as_read);
       },
       "Not all changes will take place until after first battle."},
      {"Edit Cities",
       {"2", "S", "Y"},
       [&session](Console& c) { return EditCities(c, session); },
       nullptr},
      {"Edit Resources",
       {"9", "S", "Y"},
       [&session](Console& c) { return EditResources(c, session); },
       nullptr},
      {"Change Artifact",
       {keys::kDown, keys::kEnter, "Y"},
       [&session, character, artifacts](Console& c) {
         return ChangeArtifact(c, session, character, artifacts);
       },
       nullptr},
  };
}

}  // namespace sgedit::testing
