// SPDX-License-Identifier: MIT
// What `sgedit --check` found in one saved game, and the two ways it prints
// it: lines for people, one JSON document for scripts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "savegame/resource_block.h"
#include "savegame/structure_scan.h"
#include "store/repair.h"
#include "vocabulary/name_tables.h"

namespace sgedit {

// The names Edit Resources would hang the player's counters on, in the order
// it offers them. A first name with the player's block around it is taken
// without a question; otherwise the user is asked about it and, when it is
// declined, about the next name.
struct ResourceCheck {
  std::optional<NameRun> first;
  bool first_in_players_block = false;
  std::optional<NameRun> next;
};

struct FileCheck {
  std::string path;
  // Set when the file could not be opened; nothing else is then known.
  platform::Failure open_failure;
  int32_t length = 0;
  ScanVerdict verdict;
  LocatedRecords records;
  // The bytes where "LS_SPR" belongs (fewer when the file ends before).
  std::string map_tag_bytes;
  // The name in each of verdict.cities, as the file holds it.
  std::vector<std::string> city_names;
  // For an accepted file: where the player's resources are.
  ResourceCheck resources;
  // Nothing when there is no state directory to look in.
  std::optional<JournalInspection> journal;

  bool Accepted() const { return !open_failure && verdict.result == ScanResult::kAccepted; }
};

void PrintCheckText(const FileCheck& check, const NameTables& names, std::ostream& out);
void PrintCheckJson(const std::vector<FileCheck>& checks, const NameTables& names,
                    std::ostream& out);

}  // namespace sgedit
