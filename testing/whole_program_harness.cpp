// SPDX-License-Identifier: MIT

#include "testing/whole_program_harness.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "console/console.h"
#include "console/field_editor.h"
#include "savegame/structure_scan.h"
#include "shell/app.h"
#include "store/commit.h"
#include "store/repair.h"
#include "testing/reference_scan.h"
#include "testing/test_support.h"
#include "vocabulary/name_tables.h"

namespace sgedit::testing {
namespace {

// The harness keeps its own copy of what each editor owns, so that a wrong
// offset in an editor shows up as a write outside what it owns.
constexpr int64_t kFirstMapCell = 131108;
constexpr int64_t kMapCellCount = 16384;
constexpr int kMapCellSize = 4;
constexpr uint8_t kVisibleCell = 255;

// A character record's fields, relative to the first byte of its name.
constexpr int64_t kClassCode = -52;
constexpr int64_t kHitPoints = -48;
constexpr int64_t kExperienceLow = -35;
constexpr int64_t kExperienceHigh = -34;
constexpr std::array<int64_t, 4> kUnitFields = {kClassCode, kHitPoints, kExperienceLow,
                                                kExperienceHigh};
constexpr size_t kLongestName = 20;

// A city record's fields, relative to its marker.
constexpr int64_t kCityLevel = 144;
constexpr int64_t kUnassignedLow = 156;
constexpr std::array<int64_t, 7> kCityFields = {kCityLevel, kUnassignedLow, 157, 224, 292, 360,
                                                428};

// The player's counters, relative to the first byte of the player's name.
constexpr int64_t kFirstCounter = -103;
constexpr int64_t kCounterSpacing = 12;
constexpr int kCounterCount = 4;
constexpr int64_t kResourceNameStart = 7;  // past "LS_PLR"

constexpr int kFirstArtifactCode = 161;
constexpr int kLastArtifactCode = 255;
constexpr int64_t kArtifactReach = 2000;  // slots begin this close after the name

constexpr int kMessageRow = 22;
constexpr std::string_view kPickerPrompt = "Use up, down, right, or left arrows to hilite file.";
constexpr size_t kMostViolations = 20;

constexpr std::array<std::pair<std::string_view, SaveQuestion>, kSaveQuestionCount> kQuestions = {{
    {"Do you want to make the map visible? (Y/N)", SaveQuestion::kMap},
    {"Are you sure you want to save? (Y/N)", SaveQuestion::kUnit},
    {"Are you sure you want to save changes? (Y/N)", SaveQuestion::kCities},
    {"Do you want to save changes? (Y/N)", SaveQuestion::kResources},
    {"Do you want to save the change? (Y/N)", SaveQuestion::kArtifact},
}};

std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 32 && b < 127) {
      out.push_back(c);
    } else {
      constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out.push_back(kHex[b >> 4]);
      out.push_back(kHex[b & 15]);
    }
  }
  return out;
}

std::string TrimmedRight(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool IsYes(const Key& key) { return key == "Y" || key == "y"; }

struct KeyRead {
  Key key;
  std::string message_row;
};

// Hands out the feed's keys and remembers, for each, the message row it was
// read on, and the whole screen when it answered a save question with "Y".
class WatchingKeys : public KeySource {
 public:
  explicit WatchingKeys(KeyFeed& feed) : feed_(feed) {}
  void Watch(const Screen& screen) { screen_ = &screen; }

  Key ReadKey() override {
    std::optional<Key> key = feed_.NextKey(*screen_);
    if (!key) throw QuitRequested{};
    KeyRead read{*key, RowText(*screen_, kMessageRow)};
    if (IsYes(*key) && SaveQuestionOn(read.message_row)) confirmed_[reads_.size()] = *screen_;
    reads_.push_back(std::move(read));
    return *key;
  }
  // The feed hands out a key only when the program asks for one: none is
  // typed ahead.
  void DiscardTypedKeys() override {}

  const std::vector<KeyRead>& Reads() const { return reads_; }
  // The screen the (index + 1)-th key was read on, when it confirmed a save.
  const Screen* ConfirmedScreen(size_t index) const {
    const auto it = confirmed_.find(index);
    return it == confirmed_.end() ? nullptr : &it->second;
  }

 private:
  KeyFeed& feed_;
  const Screen* screen_ = nullptr;
  std::vector<KeyRead> reads_;
  std::map<size_t, Screen> confirmed_;
};

struct FileId {
  uint64_t device = 0;
  uint64_t file_id = 0;
};

struct Write {
  int file;  // index into the run's files; -1 for none of them
  int64_t offset;
  uint8_t value;
  size_t keys_read;  // how many keys had been handed out before it
};

// Thrown where the run is cut short, as a crash would end it.
struct CutShort {};

// Notes every byte written, the file it went to and the keys read before it,
// then passes the write on to the disk. Writes to the program's own files in
// its state directory (the commit's journal and backups) are passed on
// unnoted.
class JournalingIo : public FileIo {
 public:
  JournalingIo(FileIo& disk, const std::vector<FileId>& files, const WatchingKeys& keys,
               std::string state_dir)
      : disk_(disk), files_(files), keys_(keys), state_dir_(std::move(state_dir)) {}

  platform::Failure OpenExisting(const std::string& path, platform::Access access,
                                 platform::File& file) override {
    auto failure = disk_.OpenExisting(path, access, file);
    if (!failure) paths_[file.Handle()] = path;
    return failure;
  }
  platform::Failure CreateNew(const std::string& path, platform::File& file) override {
    auto failure = disk_.CreateNew(path, file);
    if (!failure) paths_[file.Handle()] = path;
    return failure;
  }
  platform::Failure OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                platform::File& file) override {
    auto failure = disk_.OpenOwnFile(path, access, file);
    if (!failure) paths_[file.Handle()] = path.Full();
    return failure;
  }
  platform::Failure CreateOwnFile(const platform::OwnPath& path, platform::File& file) override {
    auto failure = disk_.CreateOwnFile(path, file);
    if (!failure) paths_[file.Handle()] = path.Full();
    return failure;
  }
  platform::IoResult ReadAt(const platform::File& file, void* buffer, size_t size,
                            int64_t offset) override {
    return disk_.ReadAt(file, buffer, size, offset);
  }
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override {
    const auto path = paths_.find(file.Handle());
    const bool own_file = path != paths_.end() && path->second.rfind(state_dir_, 0) == 0;
    if (cut_short_ && !own_file && path != paths_.end())
      CutShortOnChange(file, path->second, buffer, size, offset);
    const platform::IoResult written = disk_.WriteAt(file, buffer, size, offset);
    if (own_file) return written;
    const int noted = FileOf(file);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    for (size_t i = 0; i < written.done; ++i) {
      journal_.push_back({noted, offset + static_cast<int64_t>(i), bytes[i], keys_.Reads().size()});
    }
    return written;
  }
  platform::Failure MapForReading(const platform::File& file, int64_t file_length, int64_t offset,
                                  size_t size, platform::MappedBytes& mapped) override {
    return disk_.MapForReading(file, file_length, offset, size, mapped);
  }
  platform::Failure Flush(const platform::File& file) override { return disk_.Flush(file); }
  platform::Failure RemoveFile(const std::string& path) override { return disk_.RemoveFile(path); }

  const std::vector<Write>& Journal() const { return journal_; }

  // From now on the first write that changes a saved game lands only in part,
  // and then the run stops as a crash would stop it (CutShort is thrown).
  void CutShortAtTheFirstChange() { cut_short_ = true; }
  // The file that was cut short, and its bytes as the commit found them.
  const std::string& CutPath() const { return cut_path_; }
  const std::vector<uint8_t>& BeforeTheCut() const { return before_cut_; }

 private:
  void CutShortOnChange(const platform::File& file, const std::string& path, const void* buffer,
                        size_t size, int64_t offset) {
    // The commit's first write: the file as it found it.
    if (keys_.Reads().size() != commit_keys_) {
      commit_keys_ = keys_.Reads().size();
      const auto status = platform::StatusOf(file);
      before_cut_.assign(status ? static_cast<size_t>(status->length) : 0, 0);
      disk_.ReadFully(file, before_cut_.data(), before_cut_.size(), 0);
    }
    std::vector<uint8_t> now(size);
    disk_.ReadFully(file, now.data(), size, offset);
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    size_t first = 0;
    while (first < size && now[first] == bytes[first]) ++first;
    if (first == size) return;
    size_t last = size - 1;
    while (now[last] == bytes[last]) --last;
    // The write stops halfway through the bytes it changes: a change whose
    // every byte landed is a change made, not one cut short.
    disk_.WriteFully(file, buffer, first + (last - first + 1) / 2, offset);
    cut_short_ = false;
    cut_path_ = path;
    throw CutShort{};
  }

  int FileOf(const platform::File& file) const {
    const auto status = platform::StatusOf(file);
    if (!status) return -1;
    for (size_t i = 0; i < files_.size(); ++i) {
      if (files_[i].device == status->device && files_[i].file_id == status->file_id) {
        return static_cast<int>(i);
      }
    }
    return -1;
  }

  FileIo& disk_;
  const std::vector<FileId>& files_;
  const WatchingKeys& keys_;
  const std::string state_dir_;
  bool cut_short_ = false;
  size_t commit_keys_ = SIZE_MAX;
  std::string cut_path_;
  std::vector<uint8_t> before_cut_;
  // The path each open handle was opened by; a handle is reused only after
  // its file was closed, and then it is opened again through here.
  std::map<intptr_t, std::string> paths_;
  std::vector<Write> journal_;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool IsNameCharacter(uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == ' ' || b == '_' || b == '-' ||
         b == '\'';
}

// One confirmed commit: its writes and what was known when the "Y" was read.
class Commit {
 public:
  Commit(const std::vector<uint8_t>& before, const LocatedRecords& records, const NameTables& names,
         const Screen& screen)
      : before_(before), records_(records), names_(names), screen_(screen) {}

  void Add(int64_t offset, uint8_t value) { writes_.push_back({offset, value}); }

  // Empty when the commit kept to what the editor owns; else why not.
  std::string Check(SaveQuestion question) const {
    if (writes_.empty()) return "";
    switch (question) {
      case SaveQuestion::kMap:
        return CheckMap();
      case SaveQuestion::kUnit:
        return CheckUnit();
      case SaveQuestion::kCities:
        return CheckCities();
      case SaveQuestion::kResources:
        return CheckResources();
      case SaveQuestion::kArtifact:
        return CheckArtifact();
    }
    return "an unknown question";
  }

 private:
  struct Written {
    int64_t offset;
    uint8_t value;
  };

  static std::string At(int64_t offset) { return "offset " + std::to_string(offset); }

  // Every byte the commit wrote at offset, in order; a byte it left as it
  // was (or wrote back unchanged) is its value before.
  std::vector<uint8_t> ValuesAt(int64_t offset) const {
    std::vector<uint8_t> values;
    for (const Written& w : writes_) {
      if (w.offset == offset) values.push_back(w.value);
    }
    if (values.empty()) values.push_back(Before(offset));
    return values;
  }

  // Whether the field of width columns at (row, column) shows the number.
  // Cells in highlight colour are skipped: there a highlighted line drawn
  // after the number (the first class name and its trailing blanks on the
  // unit screen's experience) covers it and says nothing about it.
  bool Shows(int row, int column, int width, int32_t number) const {
    const std::string text = FieldText(number, width);
    for (int i = 0; i < width; ++i) {
      const Cell& cell = screen_.At(row, column + i);
      if (cell.colour != screen_.Highlight() && cell.glyph != static_cast<uint8_t>(text[i])) {
        return false;
      }
    }
    return true;
  }
  // Whether one of the bytes written at offset is the number the field shows.
  bool WroteShown(int64_t offset, int row, int column, int width) const {
    const std::vector<uint8_t> values = ValuesAt(offset);
    return std::any_of(values.begin(), values.end(),
                       [&](uint8_t v) { return Shows(row, column, width, v); });
  }
  // The same for a 16-bit two's-complement word, low byte first.
  bool WroteShownWord(int64_t offset, int row, int column, int width) const {
    for (const uint8_t l : ValuesAt(offset)) {
      for (const uint8_t h : ValuesAt(offset + 1)) {
        if (Shows(row, column, width, static_cast<int16_t>(l | h << 8))) return true;
      }
    }
    return false;
  }

  uint8_t Before(int64_t offset) const {
    return offset >= 0 && offset < static_cast<int64_t>(before_.size()) ? before_[offset] : 0;
  }

  // The name and a zero byte (or the end of the file) stand at p.
  bool NameStandsAt(int64_t p, const std::string& name) const {
    const auto size = static_cast<int64_t>(before_.size());
    const auto length = static_cast<int64_t>(name.size());
    if (name.empty() || p < 0 || p + length > size) return false;
    for (int64_t i = 0; i < length; ++i) {
      if (before_[p + i] != static_cast<uint8_t>(name[i])) return false;
    }
    return p + length == size || before_[p + length] == 0;
  }

  bool IsClassCode(uint8_t code) const {
    for (int f = 1; f <= kNamedFaiths; ++f) {
      for (int c = 1; c <= kClassesPerFaith; ++c) {
        if (names_.ClassCodes[f][c] == code) return true;
      }
    }
    return false;
  }

  // The highlighted text that starts at (row, column), blanks cut off.
  std::string HighlightedFrom(int row, int column) const {
    std::string text;
    for (int c = column; c <= Screen::kColumns && screen_.At(row, c).colour == screen_.Highlight();
         ++c) {
      text.push_back(static_cast<char>(screen_.At(row, c).glyph));
    }
    return TrimmedRight(text);
  }

  std::string CheckMap() const {
    for (const Written& w : writes_) {
      const int64_t cell = w.offset - kFirstMapCell;
      if (cell < 0 || cell >= kMapCellCount * kMapCellSize || cell % kMapCellSize != 0) {
        return At(w.offset) + " is not the first byte of a map cell";
      }
      if (w.value != kVisibleCell) return At(w.offset) + " got " + std::to_string(w.value);
    }
    return "";
  }

  std::string CheckUnit() const {
    // The unit screen shows the character's name on row 3 from column 25.
    const std::string name = TrimmedRight(screen_.Text(3, 25, static_cast<int>(kLongestName)));
    const int64_t first = writes_.front().offset;
    std::optional<int64_t> name_pos;
    for (const int64_t field : kUnitFields) {
      const int64_t p = first - field;
      const bool fits = std::all_of(writes_.begin(), writes_.end(), [&](const Written& w) {
        return std::find(kUnitFields.begin(), kUnitFields.end(), w.offset - p) != kUnitFields.end();
      });
      if (fits && p >= records_.SprTagPos && p <= records_.UseTagPos && NameStandsAt(p, name)) {
        name_pos = p;
      }
    }
    if (!name_pos) {
      return "the writes from " + At(first) + " are not the record of \"" + Printable(name) +
             "\" in the unit area";
    }
    const int64_t p = *name_pos;
    if (!IsClassCode(Before(p + kClassCode))) {
      return "the record at " + At(p) + " has no valid class code, yet it was saved";
    }
    if (!WroteShownWord(p + kExperienceLow, 11, 47, 5)) {
      return "the experience written at " + At(p + kExperienceLow) + " is not the " +
             Printable(screen_.Text(11, 47, 5)) + " shown";
    }
    if (!WroteShown(p + kHitPoints, 11, 65, 3)) {
      return "the hit points written at " + At(p + kHitPoints) + " are not the " +
             Printable(screen_.Text(11, 65, 3)) + " shown";
    }
    std::vector<std::string> highlighted;
    for (int row = 11; row <= 10 + kClassesPerFaith; ++row) {
      if (screen_.At(row, 25).colour == screen_.Highlight()) {
        highlighted.push_back(HighlightedFrom(row, 25));
      }
    }
    const std::vector<uint8_t> codes = ValuesAt(p + kClassCode);
    if (highlighted.size() != 1 || codes.empty()) {
      return "no single class was highlighted, or none was written";
    }
    for (const uint8_t code : codes) {
      bool shown = false;
      for (int f = 1; f <= kNamedFaiths; ++f) {
        for (int c = 1; c <= kClassesPerFaith; ++c) {
          shown |= names_.ClassCodes[f][c] == code && names_.ClassNames[f][c] == highlighted[0];
        }
      }
      if (!shown) {
        return "class code " + std::to_string(code) + " is not the " + highlighted[0] + " shown";
      }
    }
    return "";
  }

  std::set<int64_t> CityFieldsOwned() const {
    std::set<int64_t> owned;
    for (int f = 1; f <= kFaithCount; ++f) {
      if (records_.CityPos[f] != 0) {
        for (const int64_t field : kCityFields) owned.insert(records_.CityPos[f] + field);
      }
      for (int t = 1; t <= kBuildingCount; ++t) {
        if (records_.BuildingLevelPos[t][f] != 0) owned.insert(records_.BuildingLevelPos[t][f]);
      }
      for (int t = 1; t <= kTrainedBuildingCount; ++t) {
        if (records_.TrainingPos[t][f] != 0) {
          owned.insert(records_.TrainingPos[t][f]);
          owned.insert(int64_t{records_.TrainingPos[t][f]} + 1);
        }
      }
    }
    return owned;
  }

  std::string CheckCities() const {
    const std::set<int64_t> owned = CityFieldsOwned();
    for (const Written& w : writes_) {
      if (owned.count(w.offset) == 0) return At(w.offset) + " is no located city field";
    }
    // The faith on screen ("Editing - <faith>" on row 4) went back as shown.
    int f = 0;
    for (int g = 1; g <= kFaithCount; ++g) {
      const std::string& faith = names_.FaithNames[g];
      if (screen_.Text(4, 12, static_cast<int>(faith.size()) + 1) == faith + " " &&
          (f == 0 || faith.size() > names_.FaithNames[f].size())) {
        f = g;
      }
    }
    if (f == 0) return "the city screen names no faith";
    const std::string faith = " of " + names_.FaithNames[f] + " is not as shown";
    for (int t = 1; t <= kTrainedBuildingCount; ++t) {
      if (!WroteShown(records_.BuildingLevelPos[t][f], 11 + t, 24, 1)) {
        return "building level " + std::to_string(t) + faith;
      }
      if (!WroteShownWord(records_.TrainingPos[t][f], 11 + t, 36, 5)) {
        return "training " + std::to_string(t) + faith;
      }
    }
    // The fourth building level carries a copy of the thieves' guild's.
    if (!WroteShown(records_.BuildingLevelPos[4][f], 13, 24, 1)) {
      return "the thieves' guild copy" + faith;
    }
    if (!WroteShown(records_.CityPos[f] + kCityLevel, 15, 24, 1)) return "the city level" + faith;
    if (!WroteShownWord(records_.CityPos[f] + kUnassignedLow, 12, 72, 3)) {
      return "the unassigned followers" + faith;
    }
    // Market, Temple, Tavern and Magistrate, one byte each on rows 13-16.
    for (int j = 0; j < 4; ++j) {
      if (!WroteShown(records_.CityPos[f] + kCityFields[3 + j], 13 + j, 73, 2)) {
        return "follower count " + std::to_string(j + 2) + faith;
      }
    }
    return "";
  }

  std::string CheckResources() const {
    const int64_t first = writes_.front().offset;
    std::optional<int64_t> name_pos;
    const auto owned_by = [](int64_t n, int64_t offset) {
      const int64_t from_first = offset - (n + kFirstCounter);
      return from_first >= 0 && from_first % kCounterSpacing <= 1 &&
             from_first / kCounterSpacing < kCounterCount;
    };
    for (int j = 0; j < kCounterCount; ++j) {
      for (int64_t byte = 0; byte <= 1; ++byte) {
        const int64_t n = first - kFirstCounter - kCounterSpacing * j - byte;
        const bool fits = std::all_of(writes_.begin(), writes_.end(),
                                      [&](const Written& w) { return owned_by(n, w.offset); });
        if (fits && n >= records_.PlrTagPos + kResourceNameStart && n + 1 <= records_.RegTagPos &&
            IsNameCharacter(Before(n)) && IsNameCharacter(Before(n + 1))) {
          name_pos = n;
        }
      }
    }
    if (!name_pos) return "the writes from " + At(first) + " are not the counters of a name";
    for (int j = 0; j < kCounterCount; ++j) {
      const int64_t counter = *name_pos + kFirstCounter + kCounterSpacing * j;
      if (!WroteShownWord(counter, 5 + j, 45, 5)) {
        return "counter " + std::to_string(j + 1) + " at " + At(counter) + " is not the " +
               Printable(screen_.Text(5 + j, 45, 5)) + " shown";
      }
    }
    return "";
  }

  std::string CheckArtifact() const {
    if (writes_.size() != 1) return std::to_string(writes_.size()) + " bytes for one artifact";
    const Written& w = writes_.front();
    const uint8_t old = Before(w.offset);
    if (old < kFirstArtifactCode || old > kLastArtifactCode) {
      return At(w.offset) + " held " + std::to_string(old) + ", no artifact";
    }
    // The list shows one highlighted name, the artifact chosen.
    std::vector<std::string> highlighted;
    for (int row = 6; row <= 17; ++row) {
      for (const int column : {5, 45}) {
        if (screen_.At(row, column).colour == screen_.Highlight()) {
          highlighted.push_back(HighlightedFrom(row, column));
        }
      }
    }
    if (highlighted.size() != 1) return "no single artifact was highlighted";
    const auto name = std::find(names_.ArtifactNames.begin() + 1,
                                names_.ArtifactNames.begin() + 1 + kArtifactCount, highlighted[0]);
    if (name == names_.ArtifactNames.begin() + 1 + kArtifactCount) {
      return "the highlighted " + Printable(highlighted[0]) + " is no artifact";
    }
    const int code =
        kArtifactCodeBase + names_.ArtifactNumbers[name - names_.ArtifactNames.begin()];
    if (w.value != code) {
      return At(w.offset) + " got " + std::to_string(w.value) + " for " + highlighted[0];
    }
    // "Active Character <name>" on row 3: the slot lies just after that name.
    const std::string character = TrimmedRight(screen_.Text(3, 20, static_cast<int>(kLongestName)));
    const int64_t lowest = std::max<int64_t>(records_.SprTagPos, w.offset - kArtifactReach + 1);
    const int64_t highest = std::min<int64_t>(records_.UseTagPos, w.offset);
    for (int64_t p = lowest; p <= highest; ++p) {
      if (NameStandsAt(p, character)) return "";
    }
    return At(w.offset) + " lies in no slot of \"" + Printable(character) + "\"";
  }

  const std::vector<uint8_t>& before_;
  const LocatedRecords& records_;
  const NameTables& names_;
  const Screen& screen_;
  std::vector<Written> writes_;
};

std::string MemoryFileSystem() {
  // Linux's memory file system, open to every user; elsewhere the system's
  // temporary directory.
  constexpr char kShm[] = "/dev/shm";
  std::error_code error;
  const std::filesystem::file_status shm = std::filesystem::status(kShm, error);
  const bool usable =
      std::filesystem::is_directory(shm) &&
      (shm.permissions() & std::filesystem::perms::others_write) != std::filesystem::perms::none;
  return usable ? kShm : "";
}

}  // namespace

std::string CheckCommit(SaveQuestion question, const std::vector<uint8_t>& before,
                        const LocatedRecords& records, const NameTables& names,
                        const Screen& screen,
                        const std::vector<std::pair<int64_t, uint8_t>>& writes) {
  // A byte written with the value it holds is no change: a commit writes the
  // bytes between those it changes back as they were, and rewrites fields
  // the user left alone.
  Commit commit(before, records, names, screen);
  std::map<int64_t, uint8_t> now;
  for (const auto& [offset, value] : writes) {
    const auto held = now.find(offset);
    const uint8_t old = held != now.end() ? held->second
                        : offset >= 0 && offset < static_cast<int64_t>(before.size())
                            ? before[static_cast<size_t>(offset)]
                            : uint8_t{0};
    if (value != old) commit.Add(offset, value);
    now[offset] = value;
  }
  return commit.Check(question);
}

std::optional<SaveQuestion> SaveQuestionOn(std::string_view message_row) {
  for (const auto& [text, question] : kQuestions) {
    if (message_row == text) return question;
  }
  return std::nullopt;
}

class WholeProgramHarness::Impl {
 public:
  explicit Impl(FileIo& disk_io)
      : disk_io_(disk_io), dir_(MemoryFileSystem()), saves_(dir_.Path("SAVEGAME/")) {
    MakeDirectory(saves_);
    BuildNameTables(names_);
  }

  RunReport Run(const std::vector<SavedGameFile>& files, KeyFeed& feed) {
    const std::vector<FileId> ids = PutFiles(files);
    WatchingKeys keys(feed);
    JournalingIo io(disk_io_, ids, keys, state_dir_);
    RunReport report;
    RunProgram(io, keys, report);
    report.keys_read = keys.Reads().size();
    // Every commit ran to its end, so none may have left its journal behind:
    // the changes made are in the history.
    for (const auto& entry : platform::ListDirectory(state_dir_ + "/journal")) {
      if (entry.name.ends_with(".changes")) continue;
      Violation(report, "the journal " + Printable(entry.name) + " was left behind");
    }
    CheckCommits(files, keys, io.Journal(), report);
    CheckFiles(files, io.Journal(), report);
    return report;
  }

  RunReport RunCutShort(const std::vector<SavedGameFile>& files, KeyFeed& feed) {
    const std::vector<FileId> ids = PutFiles(files);
    WatchingKeys keys(feed);
    JournalingIo io(disk_io_, ids, keys, state_dir_);
    io.CutShortAtTheFirstChange();
    RunReport report;
    RunProgram(io, keys, report);
    report.keys_read = keys.Reads().size();
    if (io.CutPath().empty()) return report;
    report.cut_short = true;
    // The next run opens the file and must find it as the commit found it.
    SaveGame again(disk_io_);
    if (const auto failure = again.OpenSaveGame(io.CutPath())) {
      Violation(report, "the file cut short cannot be opened again: " + *failure);
      return report;
    }
    const StateDirectory state(state_dir_);
    WriteRecord record;
    const RepairOutcome repair = RepairUnfinishedCommit(again, record, state);
    again.CloseSaveGame();
    const std::string after = ReadFileBytes(io.CutPath());
    if ((repair.result != RepairResult::kUndone &&
         repair.result != RepairResult::kNothingToRepair) ||
        after != std::string(io.BeforeTheCut().begin(), io.BeforeTheCut().end())) {
      Violation(report, "the commit cut short was not undone on the next open");
    }
    std::error_code error;
    std::filesystem::remove_all(state_dir_ + "/journal", error);
    // What the files hold now, for the next run to start from.
    for (auto& [name, bytes] : on_disk_) bytes = ReadBytes(saves_ + name);
    return report;
  }

 private:
  // The program on the harness's directory until it ends; an end by an
  // exception breaks the promise, but for the cut that RunCutShort makes.
  void RunProgram(JournalingIo& io, WatchingKeys& keys, RunReport& report) {
    Console console(keys);
    keys.Watch(console.screen);
    StateDirectory state(state_dir_);
    App app(console, state, SaveGamePlace(dir_.path()), io);
    try {
      app.Run();
    } catch (const CutShort&) {
      // The run ends where the disk was cut; what it left is judged below.
    } catch (const std::exception& e) {
      Violation(report, std::string("the program ended on an exception: ") + e.what());
    } catch (...) {
      Violation(report, "the program ended on an exception");
    }
  }

  static void Violation(RunReport& report, std::string text) {
    if (report.violations.size() < kMostViolations) {
      report.violations.push_back(std::move(text));
    } else if (report.violations.size() == kMostViolations) {
      report.violations.push_back("(and more)");
    }
  }

  std::vector<FileId> PutFiles(const std::vector<SavedGameFile>& files) {
    for (auto it = on_disk_.begin(); it != on_disk_.end();) {
      const bool wanted = std::any_of(files.begin(), files.end(),
                                      [&](const SavedGameFile& f) { return f.name == it->first; });
      if (wanted) {
        ++it;
      } else {
        std::filesystem::remove(saves_ + it->first);
        it = on_disk_.erase(it);
      }
    }
    std::vector<FileId> ids;
    for (const SavedGameFile& file : files) {
      const std::string path = saves_ + file.name;
      const auto known = on_disk_.find(file.name);
      if (known == on_disk_.end() || known->second != file.bytes) {
        WriteBytes(path, file.bytes);
        on_disk_[file.name] = file.bytes;
      }
      const auto status = platform::StatusOfPath(path);
      if (!status) throw std::runtime_error("cannot look at " + path);
      ids.push_back({status->device, status->file_id});
    }
    located_.clear();
    return ids;
  }

  void CheckCommits(const std::vector<SavedGameFile>& files, const WatchingKeys& keys,
                    const std::vector<Write>& journal, RunReport& report) {
    // Each file written to as the writes checked so far have left it.
    std::map<int, std::vector<uint8_t>> now;
    for (size_t begin = 0; begin < journal.size();) {
      const Write& first = journal[begin];
      size_t end = begin;
      while (end < journal.size() && journal[end].file == first.file &&
             journal[end].keys_read == first.keys_read) {
        ++end;
      }
      if (first.file < 0) {
        Violation(report, std::to_string(end - begin) + " bytes written from offset " +
                              std::to_string(first.offset) + " to none of the saved games");
      } else {
        if (now.count(first.file) == 0) now[first.file] = files[first.file].bytes;
        std::vector<uint8_t>& bytes = now[first.file];
        CheckGroup(files, keys, journal, begin, end, bytes, report);
        for (size_t i = begin; i < end; ++i) {
          if (journal[i].offset < static_cast<int64_t>(bytes.size())) {
            bytes[journal[i].offset] = journal[i].value;
          }
        }
      }
      begin = end;
    }
  }

  // The writes [begin, end) of one file after one key, before is the file as
  // it was just before them.
  void CheckGroup(const std::vector<SavedGameFile>& files, const WatchingKeys& keys,
                  const std::vector<Write>& journal, size_t begin, size_t end,
                  const std::vector<uint8_t>& before, RunReport& report) {
    const Write& first = journal[begin];
    const std::string where = std::to_string(end - begin) + " bytes written from offset " +
                              std::to_string(first.offset) + " of " + files[first.file].name;
    if (first.keys_read == 0) {
      Violation(report, where + " before any key");
      return;
    }
    const size_t answer = first.keys_read - 1;
    const KeyRead& read = keys.Reads()[answer];
    const std::optional<SaveQuestion> question = SaveQuestionOn(read.message_row);
    const Screen* screen = keys.ConfirmedScreen(answer);
    if (!question || screen == nullptr) {
      Violation(report, where + " after key " + std::to_string(answer + 1) + " \"" +
                            Printable(read.key) + "\" on the message row \"" +
                            Printable(read.message_row) + "\", which confirms no save");
      return;
    }
    const std::optional<LocatedRecords> records =
        LocatedAtOpen(files, keys, journal, begin, first.file, answer);
    if (!records) {
      Violation(report, where + ", a file the scan rejected when it was opened");
      return;
    }
    std::vector<std::pair<int64_t, uint8_t>> writes;
    for (size_t i = begin; i < end; ++i) writes.emplace_back(journal[i].offset, journal[i].value);
    const std::string failure = CheckCommit(*question, before, *records, names_, *screen, writes);
    if (!failure.empty()) {
      Violation(report, where + " after \"" + read.message_row + "\": " + failure);
      return;
    }
    report.commits.push_back(
        {*question, static_cast<size_t>(first.file), *records, *screen, std::move(writes)});
  }

  // What an independent scan locates in the file that a commit went to, as
  // the program opened it: the file as it was when the last key before the answer was read
  // on the file list (the key that picked it; nothing is written between
  // that key and the scan). nullopt when the scan rejects it.
  std::optional<LocatedRecords> LocatedAtOpen(const std::vector<SavedGameFile>& files,
                                              const WatchingKeys& keys,
                                              const std::vector<Write>& journal, size_t begin,
                                              int file, size_t answer) {
    size_t pick = answer;
    while (pick > 0 && keys.Reads()[pick - 1].message_row != kPickerPrompt) --pick;
    if (pick == 0) return std::nullopt;
    const size_t picked = pick - 1;
    size_t opened = 0;  // the writes to the file before it was opened
    while (opened < begin && journal[opened].keys_read <= picked) ++opened;
    const auto key = std::make_pair(file, opened);
    auto it = located_.find(key);
    if (it == located_.end()) {
      std::vector<uint8_t> bytes = files[file].bytes;
      for (size_t i = 0; i < opened; ++i) {
        if (journal[i].file == file && journal[i].offset < static_cast<int64_t>(bytes.size())) {
          bytes[journal[i].offset] = journal[i].value;
        }
      }
      it = located_.emplace(key, ReferenceScan(bytes).Located()).first;
    }
    return it->second;
  }

  // Each file kept its length, and every byte that changed is the last one
  // written there.
  void CheckFiles(const std::vector<SavedGameFile>& files, const std::vector<Write>& journal,
                  RunReport& report) {
    for (size_t i = 0; i < files.size(); ++i) {
      const std::vector<uint8_t>& before = files[i].bytes;
      std::vector<uint8_t> now = ReadBytes(saves_ + files[i].name);
      if (now.size() != before.size()) {
        Violation(report, files[i].name + " changed its length from " +
                              std::to_string(before.size()) + " to " + std::to_string(now.size()));
      }
      if (now != before) {
        // The file as the journal says it must be now.
        std::vector<uint8_t> written = before;
        for (const Write& w : journal) {
          if (w.file == static_cast<int>(i) && w.offset >= 0 &&
              w.offset < static_cast<int64_t>(written.size())) {
            written[w.offset] = w.value;
          }
        }
        if (now != written) {
          for (size_t offset = 0; offset < std::min(now.size(), written.size()); ++offset) {
            if (now[offset] != written[offset]) {
              Violation(report, files[i].name + " offset " + std::to_string(offset) + " became " +
                                    std::to_string(now[offset]) + ", which no write put there");
            }
          }
        }
      }
      on_disk_[files[i].name] = std::move(now);
    }
  }

  FileIo& disk_io_;
  TempDir dir_;
  const std::string state_dir_ = dir_.Path("state");
  std::string saves_;
  NameTables names_;
  // What each file in SAVEGAME/ holds now.
  std::map<std::string, std::vector<uint8_t>> on_disk_;
  // Reference scans of the files as they were opened, by file and the
  // journal's length then.
  std::map<std::pair<int, size_t>, std::optional<LocatedRecords>> located_;
};

WholeProgramHarness::WholeProgramHarness(FileIo& disk_io)
    : impl_(std::make_unique<Impl>(disk_io)) {}

WholeProgramHarness::~WholeProgramHarness() = default;

RunReport WholeProgramHarness::Run(const std::vector<SavedGameFile>& files, KeyFeed& keys) {
  return impl_->Run(files, keys);
}

RunReport WholeProgramHarness::RunCutShort(const std::vector<SavedGameFile>& files, KeyFeed& keys) {
  return impl_->RunCutShort(files, keys);
}

}  // namespace sgedit::testing
