// SPDX-License-Identifier: MIT
// Runs the whole editor, from the listing of SAVEGAME/ to the end of the
// program, on real saved games in a directory of its own, and holds every run
// to the program's promise: a saved game changes only after a save question
// was answered "Y", only at bytes the confirming editor owns and as its screen
// said, and never in length. Crashes and sanitizer reports end the process;
// everything else broken is described in the run's report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/keyboard.h"
#include "console/screen.h"
#include "platform/file_io.h"
#include "savegame/structure_scan.h"
#include "vocabulary/name_tables.h"

namespace sgedit::testing {

// A saved game put into SAVEGAME/ for a run.
struct SavedGameFile {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Hands out a run's keys one at a time, seeing the screen each is read on;
// nullopt ends the run the way Ctrl-C ends the program.
class KeyFeed {
 public:
  virtual ~KeyFeed() = default;
  virtual std::optional<Key> NextKey(const Screen& screen) = 0;
};

// A fixed sequence of keys.
class KeyList : public KeyFeed {
 public:
  explicit KeyList(std::vector<Key> keys) : keys_(std::move(keys)) {}
  std::optional<Key> NextKey(const Screen&) override {
    if (next_ == keys_.size()) return std::nullopt;
    return keys_[next_++];
  }

 private:
  std::vector<Key> keys_;
  size_t next_ = 0;
};

// The questions after whose "Y" an editor writes, one per editor.
enum class SaveQuestion { kMap, kUnit, kCities, kResources, kArtifact };
inline constexpr int kSaveQuestionCount = 5;

// The question a message row (22) asks, if it asks one of them.
std::optional<SaveQuestion> SaveQuestionOn(std::string_view message_row);

// Why the writes of one commit that a "Y" to question confirmed break what
// its editor owns, or "" when they keep to it. before is the saved game just
// before the commit, records what the scan located when it was opened,
// screen what was shown as the "Y" was read; writes are (offset, byte) in the
// order written.
std::string CheckCommit(SaveQuestion question, const std::vector<uint8_t>& before,
                        const LocatedRecords& records, const NameTables& names,
                        const Screen& screen,
                        const std::vector<std::pair<int64_t, uint8_t>>& writes);

// A commit that a "Y" confirmed and that kept to what its editor owns. The
// first commit of a run to a file was made on the file as it was put there.
struct ConfirmedCommit {
  SaveQuestion question;
  size_t file;  // index into the run's files
  LocatedRecords records;
  Screen screen;  // as the "Y" was read
  std::vector<std::pair<int64_t, uint8_t>> writes;
};

struct RunReport {
  size_t keys_read = 0;
  // RunCutShort: whether a commit was cut short.
  bool cut_short = false;
  std::vector<ConfirmedCommit> commits;
  // Every broken promise, in words; empty when all were kept.
  std::vector<std::string> violations;
};

class WholeProgramHarness {
 public:
  // The saved games go to a directory of this process's own, on a memory file
  // system when there is one, so that the flush of every commit is cheap.
  // Writes reach the disk through disk_io (tests pass one that misbehaves, to
  // see the checks catch it).
  explicit WholeProgramHarness(FileIo& disk_io = SystemFileIo());
  ~WholeProgramHarness();
  WholeProgramHarness(const WholeProgramHarness&) = delete;
  WholeProgramHarness& operator=(const WholeProgramHarness&) = delete;

  // Puts exactly the files into SAVEGAME/ (a file left unchanged by the last
  // run is not rewritten), runs the program on the keys and checks the files.
  RunReport Run(const std::vector<SavedGameFile>& files, KeyFeed& keys);
  // Runs the program on the keys until its first commit that changes a saved
  // game has written part of the change, stops it there as a crash would,
  // then opens the file as the next run does: the change must be undone.
  RunReport RunCutShort(const std::vector<SavedGameFile>& files, KeyFeed& keys);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sgedit::testing
