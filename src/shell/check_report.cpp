// SPDX-License-Identifier: MIT

#include "shell/check_report.h"

#include <cstdio>
#include <string_view>

#include "console/escaped_text.h"
#include "sgedit_version.h"
#include "shell/json_writer.h"
#include "shell/scan_messages.h"

namespace sgedit {
namespace {

// Turns finished FileCheck values into lines of text or one JSON document, working only from what
// the check stored. Both forms share the helpers that decide which record is used, why a file was
// turned away and what the journal holds, so they agree on these. An offset of 0 stands for
// something not located. A record's faith byte counts from 0 but the faith tables are read from
// index 1, hence the range test and the +1 before a lookup. Text is printed for one file at a
// time, while the JSON form needs the checks of all files together.
constexpr char kNoCity[] = "no city record names it";
constexpr char kNoBuildings[] = "no group of four building records names it";
constexpr char kNoFaith[] = "out of range: names no faith";

// Byte 0 gives FaithNames[1]. A byte of kFaithCount or more gives nothing, which callers must
// handle, as it would index past the last faith.
std::optional<std::string> FaithOf(uint8_t faith_byte, const NameTables& names) {
  if (faith_byte >= kFaithCount) return std::nullopt;
  return names.FaithNames[faith_byte + 1];
}

// The marker of the group whose records fill faith f's building slots.
int32_t GroupOf(const LocatedRecords& records, int f) {
  // Works back from the level position of building 1 to the start of its group. A level position
  // of 0 must stay 0, because callers compare the result with 0 to see whether the buildings were
  // located.
  const int32_t level = records.BuildingLevelPos[1][f];
  return level == 0 ? 0 : level - kBuildingLevelOffset;
}

// The record at pos that names faith_byte, against the one the slot holds:
// the later of two records naming the same faith takes the slot.
struct RecordUse {
  bool names_faith;
  int32_t used_instead;  // 0 when this one is used
};
// With city records at 500 and 900 that both hold faith byte 2, CityPos[3] is 900: the first
// record gives {true, 900} and the second {true, 0}. A byte out of range also gives used_instead
// 0, so names_faith has to be tested too before a record counts as used.
RecordUse UseOf(const AcceptedRecord& record, int32_t slot) {
  if (record.faith_byte >= kFaithCount) return {false, 0};
  return {true, slot == record.pos ? 0 : slot};
}

// With four records to a group, 10 records and 2 groups leave 10 - 8 = 2 over.
int RecordsInNoGroup(const ScanVerdict& verdict) {
  return verdict.building_records -
         kBuildingCount * static_cast<int>(verdict.building_groups.size());
}

std::string Quoted(std::string_view bytes) { return "\"" + EscapeControlBytes(bytes) + "\""; }

// An offset as the text report gives it: in decimal and, for reading beside
// a hex dump, in hexadecimal.
std::string OffsetText(int64_t pos) {
  // A 64-bit value takes at most 16 hexadecimal digits and the closing zero, so it fits. Position
  // 255 reads "255 (0xFF)".
  char hex[24];
  std::snprintf(hex, sizeof hex, "%llX", static_cast<unsigned long long>(pos));
  return std::to_string(pos) + " (0x" + hex + ")";
}

// The editor's message for a file it turns away, and where it went wrong.
struct Rejection {
  std::string message;
  std::string where;
};
// Meant for a file that opened and was not accepted; callers test both first. The where part stays
// empty for an unreadable file, whose reason is already in the message.
Rejection RejectionOf(const FileCheck& check) {
  const ScanVerdict& verdict = check.verdict;
  const std::string length = OffsetText(check.length);
  switch (verdict.result) {
    case ScanResult::kNoMap:
      // CheckFile collects fewer than kTagLength bytes only when the file ends first, so a short
      // string means a file that is too short and a full one means the wrong bytes.
      if (check.map_tag_bytes.size() < kTagLength) {
        return {kNoMapMessage, "the file ends at " + length + ", before the 6 bytes at " +
                                   OffsetText(kSprTagOffset) + " that hold \"LS_SPR\""};
      }
      return {kNoMapMessage, "at " + OffsetText(kSprTagOffset) + " the file holds " +
                                 Quoted(check.map_tag_bytes) + " instead of \"LS_SPR\""};
    case ScanResult::kWrongStructure:
      return {kWrongStructureMessage, "no " + std::string(verdict.missing_tag) + " from " +
                                          OffsetText(verdict.searched_from) +
                                          " to the end of the file at " + length};
    case ScanResult::kUnreadable:
      return {std::string(kUnreadableMessage) + " " + verdict.reason + ".", ""};
    case ScanResult::kAccepted:
      break;
  }
  return {};
}

struct Tag {
  std::string_view name;
  int32_t pos;
};
// Sets the order in which both reports give the tags. A position may be 0, and each caller decides
// how to show that: the text leaves the tag out, the JSON writes null.
std::array<Tag, 4> TagsOf(const LocatedRecords& records) {
  return {{{kSprTag, records.SprTagPos},
           {kUseTag, records.UseTagPos},
           {kPlrTag, records.PlrTagPos},
           {kRegTag, records.RegTagPos}}};
}

std::string JournalLine(const std::optional<JournalInspection>& journal) {
  if (!journal) return "unknown: no state directory (HOME or XDG_STATE_HOME)";
  switch (journal->state) {
    case JournalState::kNone:
      return "none waiting in the journal";
    case JournalState::kWouldUndo:
      return "an unfinished change is waiting in the journal; the editor undoes it when it "
             "opens the file";
    case JournalState::kNothingToUndo:
      return "a journal is waiting whose bytes all hold their old values; the editor removes "
             "it when it opens the file";
    case JournalState::kMadeWhole:
      return "a change is in the journal that is whole in the file; the editor keeps it and "
             "removes the journal when it opens the file";
    case JournalState::kChangedSince:
      return "an unfinished change is in the journal, but the file has changed since; the "
             "editor keeps the journal aside and leaves the file as it is";
    case JournalState::kDamaged:
      return "a journal is waiting that cannot be decoded; the editor keeps it aside and "
             "leaves the file as it is";
    case JournalState::kInUse:
      return "another sgedit is changing this saved game right now";
    case JournalState::kUnsafeStateDir:
      return "not looked at: " + journal->detail;
    case JournalState::kUnreadable:
      break;
  }
  return "the journal could not be read: " + journal->detail;
}

// The journal's state as JSON names it; and whether a change that was not
// made or undone stands in it (nothing when that cannot be told).
struct JournalJson {
  const char* state;
  std::optional<bool> unfinished;
};
JournalJson JsonOf(const JournalInspection& journal) {
  switch (journal.state) {
    case JournalState::kNone:
      return {"none", false};
    case JournalState::kWouldUndo:
      return {"would_undo", true};
    case JournalState::kNothingToUndo:
      return {"nothing_to_undo", false};
    case JournalState::kMadeWhole:
      return {"made_whole", false};
    case JournalState::kChangedSince:
      return {"changed_since", true};
    case JournalState::kDamaged:
      return {"damaged", true};
    case JournalState::kInUse:
      return {"in_use", true};
    case JournalState::kUnsafeStateDir:
      return {"unsafe_state_directory", std::nullopt};
    case JournalState::kUnreadable:
      break;
  }
  return {"unreadable", std::nullopt};
}

void WriteJournal(JsonWriter& json, const std::optional<JournalInspection>& journal) {
  const JournalJson named = journal ? JsonOf(*journal) : JournalJson{nullptr, std::nullopt};
  json.Key("unfinished_change");
  if (named.unfinished) {
    json.Bool(*named.unfinished);
  } else {
    json.Null();
  }
  json.Key("journal");
  if (named.state != nullptr) {
    json.String(named.state);
  } else {
    json.Null();
  }
  if (journal && !journal->detail.empty()) {
    json.Key("journal_detail");
    json.String(journal->detail);
  }
  json.Key("other_files_journals");
  json.BeginArray();
  if (journal) {
    for (const std::string& path : journal->other_files_journals) {
      json.String(EscapeControlBytes(path));
    }
  }
  json.EndArray();
}

// std::to_string widens the byte to an int, so it prints as a number and not as a character. The
// raw byte is shown even when it names no faith, to help in finding it in the file.
std::string FaithText(uint8_t faith_byte, const NameTables& names) {
  const auto faith = FaithOf(faith_byte, names);
  return "faith byte " + std::to_string(faith_byte) +
         (faith ? " (" + *faith + ")" : ", " + std::string(kNoFaith));
}

// Adds nothing for a record in use, nor for one that names no faith, since FaithText has said that
// already.
std::string UseText(const RecordUse& use) {
  return use.names_faith && use.used_instead != 0
             ? ", replaced by the later one at " + OffsetText(use.used_instead)
             : "";
}

// Lists where each counter stands, not its value. The positions are worked out from the first byte
// of the name, so they hold only if that name is the player's.
std::string CounterOffsets(const NameRun& name) {
  std::string text;
  for (int j = kAle; j <= kCrystals; ++j) {
    text += (j > kAle ? ", " : "") + std::string(kResourceCounterNames[j]) + " at " +
            OffsetText(ResourceCounterOffset(name.first, j));
  }
  return text;
}

std::string NameWithOffset(const NameRun& name) {
  return Quoted(name.text) + " at " + OffsetText(name.first);
}

// Where Edit Resources finds the player's counters, and how: by the first
// method, or by asking about one name and then the next.
void PrintResources(const FileCheck& check, std::ostream& out) {
  const ResourceCheck& found = check.resources;
  if (!found.first) {
    out << "  player name: none from " << OffsetText(FirstNameSearchStart(check.records))
        << " through LS_REG at " << OffsetText(check.records.RegTagPos)
        << "; Edit Resources says \"Unable to find resources.\"\n";
    return;
  }
  if (found.first_in_players_block) {
    out << "  player name: " << NameWithOffset(*found.first)
        << ", the first name after LS_PLR, found by the first method (the player's block is "
           "around it)\n"
        << "  resources: " << CounterOffsets(*found.first) << "\n";
    return;
  }
  out << "  player name: " << NameWithOffset(*found.first)
      << ", the first name after LS_PLR, not found by the first method (the player's block is "
         "not around it): Edit Resources asks whether it is one of your characters\n"
      << "  resources if it is: " << CounterOffsets(*found.first) << "\n";
  // Reached only when the first name needs a question, the one case in which CheckResources looks
  // for a next name. An empty next therefore means here that the search found none.
  if (!found.next) {
    out << "  next name asked about: none; when the first is declined, Edit Resources says "
           "\"Cannot find resources.\"\n";
    return;
  }
  out << "  next name asked about: " << NameWithOffset(*found.next) << "\n"
      << "  resources if it is: " << CounterOffsets(*found.next) << "\n";
}

// Goes through the records twice: first as they stand in the file, including replaced ones and
// those that name no faith, then by faith with the positions that won. Comparing the two parts
// shows which duplicate took effect.
void PrintAccepted(const FileCheck& check, const NameTables& names, std::ostream& out) {
  const LocatedRecords& records = check.records;
  const ScanVerdict& verdict = check.verdict;
  for (size_t i = 0; i < verdict.cities.size(); ++i) {
    const AcceptedRecord& city = verdict.cities[i];
    // The range test must come before the lookup, as the byte comes straight from the file. A byte
    // out of range passes slot 0, which UseOf ignores for such a record.
    const int32_t slot = city.faith_byte < kFaithCount ? records.CityPos[city.faith_byte + 1] : 0;
    out << "  city record at " << OffsetText(city.pos) << ": " << FaithText(city.faith_byte, names)
        << ", " << Quoted(check.city_names[i]) << UseText(UseOf(city, slot)) << "\n";
  }
  out << "  building records: " << verdict.building_records << " found";
  if (const int loose = RecordsInNoGroup(verdict); loose > 0) {
    out << "; the last " << loose << " make no group of four";
  }
  out << "\n";
  for (const AcceptedRecord& group : verdict.building_groups) {
    const int32_t slot =
        group.faith_byte < kFaithCount ? GroupOf(records, group.faith_byte + 1) : 0;
    out << "  building group at " << OffsetText(group.pos) << ": "
        << FaithText(group.faith_byte, names) << UseText(UseOf(group, slot)) << "\n";
  }
  for (int f = 1; f <= kFaithCount; ++f) {
    out << "  " << names.FaithNames[f] << ": ";
    if (records.CityPos[f] != 0) {
      out << "city at " << OffsetText(records.CityPos[f]);
    } else {
      out << "city not located (" << kNoCity << ")";
    }
    // Without a group the level and training positions are not printed. Training has its own,
    // separate count, so its list need not be as long as the levels list.
    if (const int32_t group = GroupOf(records, f); group != 0) {
      out << "; buildings from the group at " << OffsetText(group) << "\n    levels at ";
      for (int t = 1; t <= kBuildingCount; ++t) {
        out << (t > 1 ? ", " : "") << OffsetText(records.BuildingLevelPos[t][f]);
      }
      out << "\n    training at ";
      for (int t = 1; t <= kTrainedBuildingCount; ++t) {
        out << (t > 1 ? ", " : "") << OffsetText(records.TrainingPos[t][f]);
      }
      out << "\n";
    } else {
      out << "; buildings not located (" << kNoBuildings << ")\n";
    }
  }
  PrintResources(check, out);
}

}  // namespace

void PrintCheckText(const FileCheck& check, const NameTables& names, std::ostream& out) {
  const std::string file = EscapeControlBytes(check.path);
  if (check.open_failure) {
    out << file << ": could not be opened: " << *check.open_failure << ".\n";
    return;
  }
  if (check.Accepted()) {
    out << file << ": accepted\n";
  } else {
    const Rejection rejection = RejectionOf(check);
    out << file << ": rejected: " << rejection.message << "\n";
    if (!rejection.where.empty()) out << "  " << rejection.where << "\n";
  }
  out << "  length: " << OffsetText(check.length) << " bytes\n";
  for (const Tag& tag : TagsOf(check.records)) {
    if (tag.pos != 0) out << "  " << tag.name << " at " << OffsetText(tag.pos) << "\n";
  }
  if (check.Accepted()) PrintAccepted(check, names, out);
  out << "  unfinished change: " << JournalLine(check.journal) << "\n";
  if (!check.journal) return;
  for (const std::string& journal : check.journal->other_files_journals) {
    out << "  unfinished change to an earlier file of this name: " << EscapeControlBytes(journal)
        << "; it fits no file here, and the editor leaves it as it is\n";
  }
}

namespace {

// Writes null for 0, so that a script cannot take "not located" for the start of the file.
void OffsetOrNull(JsonWriter& json, int32_t pos) {
  if (pos == 0) {
    json.Null();
  } else {
    json.Number(pos);
  }
}

// Why something was not located; null when it was.
void ReasonOrNull(JsonWriter& json, bool located, const char* reason) {
  if (located) {
    json.Null();
  } else {
    json.String(reason);
  }
}

void FaithOrNull(JsonWriter& json, uint8_t faith_byte, const NameTables& names) {
  if (const auto faith = FaithOf(faith_byte, names)) {
    json.String(*faith);
  } else {
    json.Null();
  }
}

// Writes its members into an object that the caller has opened and will close, which lets a city
// add its name after them. In replaced_by, null stands both for a record in use and for one that
// names no faith; the used member tells them apart.
void WriteRecord(JsonWriter& json, const AcceptedRecord& record, int32_t slot,
                 const NameTables& names) {
  json.Key("offset");
  json.Number(record.pos);
  json.Key("faith_byte");
  json.Number(record.faith_byte);
  json.Key("faith");
  FaithOrNull(json, record.faith_byte, names);
  const RecordUse use = UseOf(record, slot);
  json.Key("used");
  json.Bool(use.names_faith && use.used_instead == 0);
  json.Key("replaced_by");
  OffsetOrNull(json, use.used_instead);
}

// The numbers under "counters" are file offsets, not amounts of a resource.
void WriteResourceName(JsonWriter& json, const NameRun& name) {
  json.BeginObject();
  json.Key("name");
  json.String(name.text);
  json.Key("offset");
  json.Number(name.first);
  json.Key("counters");
  json.BeginObject();
  for (int j = kAle; j <= kCrystals; ++j) {
    json.Key(kResourceCounterNames[j]);
    json.Number(ResourceCounterOffset(name.first, j));
  }
  json.EndObject();
  json.EndObject();
}

// "found_by" is "first method", "question" (the names are asked about in
// their order) or null (no name at all).
void WriteResources(JsonWriter& json, const ResourceCheck& found) {
  json.Key("resources");
  json.BeginObject();
  json.Key("found_by");
  if (!found.first) {
    json.Null();
  } else {
    json.String(found.first_in_players_block ? "first method" : "question");
  }
  json.Key("names");
  json.BeginArray();
  // The array holds no name, one or two, in the order they are asked about. A second name goes
  // only with "question".
  if (found.first) WriteResourceName(json, *found.first);
  if (found.next) WriteResourceName(json, *found.next);
  json.EndArray();
  json.EndObject();
}

// Adds its members to the file's open object, so it must be called between that object's
// BeginObject and EndObject.
void WriteAccepted(JsonWriter& json, const FileCheck& check, const NameTables& names) {
  const LocatedRecords& records = check.records;
  const ScanVerdict& verdict = check.verdict;
  json.Key("city_records");
  json.BeginArray();
  for (size_t i = 0; i < verdict.cities.size(); ++i) {
    const AcceptedRecord& city = verdict.cities[i];
    json.BeginObject();
    WriteRecord(json, city,
                city.faith_byte < kFaithCount ? records.CityPos[city.faith_byte + 1] : 0, names);
    json.Key("name");
    json.String(EscapeControlBytes(check.city_names[i]));
    json.EndObject();
  }
  json.EndArray();
  json.Key("building_records");
  json.Number(verdict.building_records);
  json.Key("building_records_in_no_group");
  json.Number(RecordsInNoGroup(verdict));
  json.Key("building_groups");
  json.BeginArray();
  for (const AcceptedRecord& group : verdict.building_groups) {
    json.BeginObject();
    WriteRecord(json, group,
                group.faith_byte < kFaithCount ? GroupOf(records, group.faith_byte + 1) : 0, names);
    json.EndObject();
  }
  json.EndArray();
  json.Key("faiths");
  json.BeginArray();
  for (int f = 1; f <= kFaithCount; ++f) {
    json.BeginObject();
    json.Key("faith");
    json.String(names.FaithNames[f]);
    json.Key("city");
    OffsetOrNull(json, records.CityPos[f]);
    json.Key("city_not_located");
    ReasonOrNull(json, records.CityPos[f] != 0, kNoCity);
    const int32_t group = GroupOf(records, f);
    json.Key("building_group");
    OffsetOrNull(json, group);
    json.Key("buildings_not_located");
    ReasonOrNull(json, group != 0, kNoBuildings);
    // These two keys are left out, not set to null, when there is no group, so a script should
    // look at building_group before reading them.
    if (group != 0) {
      json.Key("building_levels");
      json.BeginArray();
      for (int t = 1; t <= kBuildingCount; ++t) json.Number(records.BuildingLevelPos[t][f]);
      json.EndArray();
      json.Key("training");
      json.BeginArray();
      for (int t = 1; t <= kTrainedBuildingCount; ++t) json.Number(records.TrainingPos[t][f]);
      json.EndArray();
    }
    json.EndObject();
  }
  json.EndArray();
  WriteResources(json, check.resources);
}

// The file, opened and accepted members are written for every file; which others follow depends on
// those two answers.
void WriteFile(JsonWriter& json, const FileCheck& check, const NameTables& names) {
  json.BeginObject();
  json.Key("file");
  json.String(EscapeControlBytes(check.path));
  json.Key("opened");
  json.Bool(!check.open_failure);
  json.Key("accepted");
  json.Bool(check.Accepted());
  if (check.open_failure) {
    json.Key("reason");
    json.String(*check.open_failure);
    // The object must be closed before this early return, or the next file would be nested inside
    // this one.
    json.EndObject();
    return;
  }
  json.Key("length");
  json.Number(check.length);
  if (!check.Accepted()) {
    const Rejection rejection = RejectionOf(check);
    json.Key("rejection");
    json.BeginObject();
    json.Key("message");
    json.String(rejection.message);
    const ScanVerdict& verdict = check.verdict;
    if (verdict.result == ScanResult::kNoMap) {
      json.Key("offset");
      json.Number(kSprTagOffset);
      json.Key("expected");
      json.String(kSprTag);
      json.Key("found");
      // May be shorter than the expected tag, or empty, when the file ends before or within it.
      json.String(EscapeControlBytes(check.map_tag_bytes));
    } else if (verdict.result == ScanResult::kWrongStructure) {
      json.Key("missing_tag");
      json.String(verdict.missing_tag);
      json.Key("searched_from");
      json.Number(verdict.searched_from);
    } else if (verdict.result == ScanResult::kUnreadable) {
      json.Key("reason");
      json.String(verdict.reason);
    }
    json.EndObject();
  }
  json.Key("tags");
  json.BeginObject();
  for (const Tag& tag : TagsOf(check.records)) {
    json.Key(tag.name);
    OffsetOrNull(json, tag.pos);
  }
  json.EndObject();
  if (check.Accepted()) WriteAccepted(json, check, names);
  // Written for rejected files as well, since CheckFile inspects the journal before it scans the
  // file.
  WriteJournal(json, check.journal);
  json.EndObject();
}

}  // namespace

void PrintCheckJson(const std::vector<FileCheck>& checks, const NameTables& names,
                    std::ostream& out) {
  // Its destructor writes the final line break when this function returns, after the outer object
  // is closed. With no checks the files array is empty and all_accepted is true.
  JsonWriter json(out);
  json.BeginObject();
  json.Key("version");
  json.String(kProgramVersion);
  json.Key("files");
  json.BeginArray();
  bool all_accepted = true;
  for (const FileCheck& check : checks) {
    WriteFile(json, check, names);
    all_accepted = all_accepted && check.Accepted();
  }
  json.EndArray();
  json.Key("all_accepted");
  json.Bool(all_accepted);
  json.EndObject();
}

}  // namespace sgedit
