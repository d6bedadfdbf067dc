// SPDX-License-Identifier: MIT

#include "shell/check_command.h"

#include <exception>
#include <string_view>

#include "console/escaped_text.h"
#include "savegame/city_name.h"
#include "savegame/layout.h"
#include "savegame/resource_block.h"
#include "savegame/save_file.h"
#include "savegame/structure_scan.h"
#include "sgedit_version.h"
#include "shell/check_report.h"
#include "store/repair.h"

namespace sgedit {
namespace {

// The check shows no progress.
class Unseen : public ScanProgress {};

// Needs the records of an accepted file. The next name is looked up only when the first has no
// player's block around it, so an empty next can also mean that no second name was needed.
ResourceCheck CheckResources(SaveGame& save_game, const LocatedRecords& records) {
  ResourceCheck resources;
  resources.first = FindFirstName(save_game, records);
  if (!resources.first) return resources;
  resources.first_in_players_block = LooksLikeThePlayersBlock(save_game, resources.first->first);
  if (!resources.first_in_players_block) {
    resources.next = FindNextName(save_game, records, *resources.first);
  }
  return resources;
}

FileCheck CheckFile(const std::string& path, const StateDirectory& state) {
  FileCheck check;
  check.path = path;
  SaveGame save_game;
  check.open_failure = save_game.OpenSaveGame(path, platform::Access::kReadOnly);
  if (check.open_failure) return check;
  check.length = save_game.SaveGameLength();
  if (state.Dir()) check.journal = InspectJournal(save_game, state);
  Unseen progress;
  check.verdict = ScanSaveGame(save_game, check.records, progress);
  for (size_t i = 0; i < kTagLength && kSprTagOffset + int64_t(i) < check.length; ++i) {
    check.map_tag_bytes.push_back(static_cast<char>(save_game.ReadSaveByte(kSprTagOffset + i)));
  }
  for (const AcceptedRecord& city : check.verdict.cities) {
    check.city_names.push_back(ReadCityName(save_game, city.pos));
  }
  if (check.Accepted()) check.resources = CheckResources(save_game, check.records);
  return check;
}

}  // namespace

// Only a leading "--" marks an option, so "-x" is a file name. "--json -- --json" gives json set
// and one file called "--json".
CheckArguments ParseCheckArguments(std::span<const std::string> arguments) {
  CheckArguments parsed;
  bool options_ended = false;
  for (const std::string& text : arguments) {
    if (!options_ended && text == "--") {
      options_ended = true;
    } else if (!options_ended && text == "--json") {
      parsed.json = true;
    } else if (!options_ended && text.starts_with("--")) {
      parsed.error = "unknown option '" + EscapeControlBytes(text) + "' after --check";
      return parsed;
    } else {
      parsed.files.emplace_back(text);
    }
  }
  if (parsed.files.empty()) parsed.error = "--check needs at least one FILE";
  return parsed;
}

int RunCheck(const std::vector<std::string>& files, bool json, std::ostream& out,
             const StateDirectory& state) {
  NameTables names;
  BuildNameTables(names);
  std::vector<FileCheck> checks;
  bool all_accepted = true;
  if (!json) out << "sgedit " << kProgramVersion << "\n";
  for (const std::string& file : files) {
    // Whatever goes wrong with one file is that file's error, never the end
    // of the whole check.
    try {
      checks.push_back(CheckFile(file, state));
    } catch (const std::exception& e) {
      checks.emplace_back();
      checks.back().path = file;
      checks.back().open_failure = std::string("The check failed: ") + e.what();
    }
    all_accepted = all_accepted && checks.back().Accepted();
    if (!json) PrintCheckText(checks.back(), names, out);
  }
  if (json) PrintCheckJson(checks, names, out);
  return all_accepted ? 0 : 1;
}

}  // namespace sgedit
