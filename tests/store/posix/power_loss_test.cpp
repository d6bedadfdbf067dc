// SPDX-License-Identifier: MIT
// Power cuts at every call of every editor's commit, of the repair of a
// commit cut short and of a restore, each in the states a power cut can leave
// the disk in (a seeded sample where there are too many): the next open,
// which repairs, must find the saved game byte for byte as it was before the
// interrupted work or as that work leaves it, and as the work leaves it once
// the work had said it was done. Backups must hold what the saved game held,
// and nothing may touch the saved game beside it.
// SGEDIT_POWER_LOSS_STATES sets how many states each crash point tries,
// SGEDIT_POWER_LOSS_SEED the seed of the sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>

#include "editors/edit_session.h"
#include "store/backup.h"
#include "store/commit.h"
#include "store/file_digest.h"
#include "store/history.h"
#include "store/journal.h"
#include "store/repair.h"
#include "store/restore.h"
#include "store/undo.h"
#include "testing/disk_model.h"
#include "testing/editor_drives.h"
#include "testing/failing_disk.h"
#include "testing/power_cut_disk.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::PowerCutDisk;
using testing::ReadFileBytes;

constexpr uint64_t kPowerLossDefaultSeed = 20240612;
// Enough for make test's few seconds; make crash-test tries many more.
constexpr uint64_t kPowerLossDefaultStates = 6;

uint64_t PowerLossSetting(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr ? std::strtoull(text, nullptr, 10) : fallback;
}

// Where one run happens: a game directory with the saved game and another
// beside it, and a home whose state directory the first commit makes, with
// its parents, as for a user who never ran the editor.
struct PowerLossPlaces {
  PowerLossPlaces() {
    for (const std::string& dir : {top, keep, top + "/game", top + "/home"}) {
      testing::MakeDirectory(dir);
    }
  }

  testing::TempDir root;
  std::string base = testing::Utf8(std::filesystem::canonical(testing::PathOf(root.path())));
  std::string top = base + "/top";
  std::string keep = base + "/keep";
  std::string game = top + "/game/GAME";
  std::string other = top + "/game/OTHER";
  std::string state_dir = top + "/home/.local/state/sgedit";
};

// What the saved game must hold after a power cut: the bytes the next open
// gives for the disk as the run found it, and those each step leaves, which
// it must hold once the step has returned.
struct PowerLossRun {
  struct Step {
    size_t changes;  // how many changes the disk had seen when the step returned
    std::string holds;
  };

  void StepDone(const PowerCutDisk& disk, const std::string& game) {
    steps.push_back({disk.Changes().size(), ReadFileBytes(game)});
  }

  std::string name;
  std::string before;
  std::vector<Step> steps;
  // Whether the history's newest change must be what the file holds: not
  // after a restore, which puts a whole backup back.
  bool history_holds_the_file = true;
};

// Takes down the journal each commit writes, as its flush finds it (before
// the commit marks it spent): every byte the editor staged, with the value
// the file held.
class JournalRecorder : public FileIo {
 public:
  platform::Failure OpenOwnFile(const platform::OwnPath& path, platform::Access access,
                                platform::File& file) override {
    return Note(path.Full(), file, FileIo::OpenOwnFile(path, access, file));
  }
  platform::Failure CreateOwnFile(const platform::OwnPath& path, platform::File& file) override {
    return Note(path.Full(), file, FileIo::CreateOwnFile(path, file));
  }
  platform::IoResult WriteAt(const platform::File& file, const void* buffer, size_t size,
                             int64_t offset) override {
    const platform::IoResult result = FileIo::WriteAt(file, buffer, size, offset);
    const auto written = journals_.find(file.Handle());
    if (written != journals_.end()) {
      std::vector<uint8_t>& bytes = written->second.bytes;
      if (!written->second.at) written->second.at = static_cast<size_t>(offset);
      bytes.resize(std::max(bytes.size(), static_cast<size_t>(offset) + result.done));
      std::copy_n(static_cast<const uint8_t*>(buffer), result.done, bytes.begin() + offset);
    }
    return result;
  }
  platform::Failure Flush(const platform::File& file) override {
    const auto written = journals_.find(file.Handle());
    if (written != journals_.end() && written->second.at) {
      // A commit's journal goes after those of the commits before it.
      DecodedJournal decoded =
          DecodeJournal(std::span(written->second.bytes).subspan(*written->second.at));
      if (decoded.kind == JournalKind::kWhole) last_ = std::move(decoded.journal);
      written->second.at.reset();
    }
    return FileIo::Flush(file);
  }

  const Journal& LastJournal() const { return last_; }

 private:
  platform::Failure Note(const std::string& path, const platform::File& file,
                         platform::Failure failure) {
    if (failure) return failure;
    journals_.erase(file.Handle());
    if (path.find("/journal/") != std::string::npos) journals_[file.Handle()] = {};
    return failure;
  }

  // The bytes written to each open journal file, and where the writes since
  // its last flush began.
  struct Written {
    std::vector<uint8_t> bytes;
    std::optional<size_t> at;
  };
  std::map<intptr_t, Written> journals_;
  Journal last_;
};

// Places in testing::StandardGameEditors.
constexpr size_t kShowMap = 0;
constexpr size_t kEditResources = 3;

struct StagedChange {
  std::string editor;
  ChangeSet change;
};

// What the editors at these places of testing::StandardGameEditors stage,
// one after the other in one open of the standard game, as their journals
// recorded it; each byte with the value it was staged over.
std::vector<StagedChange> RecordStagedChanges(const testing::StandardGame& game,
                                              std::initializer_list<size_t> editors) {
  testing::TempDir dir;
  testing::ScratchState state;
  game.image.WriteTo(dir.Path("GAME"));
  JournalRecorder io;
  NameTables names;
  BuildNameTables(names);
  EditSession session(names, state.store, io);
  EXPECT_EQ(session.Game().OpenSaveGame(dir.Path("GAME")), std::nullopt);
  EXPECT_TRUE(testing::ScanAccepted(session.Game(), session.Records()));
  const std::vector<testing::EditorDrive> drives =
      testing::StandardGameEditors(session, game.layout);
  std::vector<StagedChange> staged;
  for (const size_t k : editors) {
    const testing::EditorDrive& drive = drives[k];
    testing::ScriptedConsole t;
    for (const Key& key : drive.keys_to_yes) t.keys.Add(key);
    if (drive.success != nullptr) t.keys.Add(" ");
    EXPECT_EQ(drive.run(t.console), EditOutcome::kSaved) << drive.name;
    StagedChange& made = staged.emplace_back(StagedChange{drive.name, {}});
    for (const JournalEntry& entry : io.LastJournal().entries) {
      made.change.Write(entry.offset, entry.new_value, entry.old_value);
    }
  }
  return staged;
}

uint64_t PowerLossDigest(const std::string& bytes) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  return HashPages(0, std::span(data, bytes.size()), static_cast<int64_t>(bytes.size()));
}

// The next open's own flushes play no part in what it finds (no second
// power cut follows), and each one waits for the disk: they are left out.
class PowerLossUnflushedIo : public FileIo {
 public:
  platform::Failure Flush(const platform::File& /*file*/) override { return std::nullopt; }
  platform::Failure FlushDirectory(const std::string& /*dir*/) override { return std::nullopt; }
};

// Opens the saved game as the next run would (the repair, then the structure
// scan), and the one beside it (the repair), and tells what broke the
// promise, if anything did.
std::optional<std::string> PowerLossVerdict(const PowerLossPlaces& places,
                                            const std::set<std::string>& allowed,
                                            const std::set<std::string>& known,
                                            const std::string& other_bytes,
                                            bool history_holds_the_file) {
  PowerLossUnflushedIo io;
  StateDirectory state(places.state_dir, std::chrono::milliseconds(0));
  for (const std::string& path : {places.other, places.game}) {
    SaveGame save(io);
    WriteRecord save_record;
    if (auto failure = save.OpenSaveGame(path)) return path + " cannot be opened: " + *failure;
    const RepairOutcome repair = RepairUnfinishedCommit(save, save_record, state);
    const std::string said = " (the repair gave " +
                             std::to_string(static_cast<int>(repair.result)) + " " + repair.reason +
                             ")";
    if (path == places.other) {
      if (ReadFileBytes(path) != other_bytes) return "the saved game beside it was changed" + said;
      continue;
    }
    if (!allowed.contains(ReadFileBytes(path))) {
      return "the saved game holds neither the bytes before nor those after" + said;
    }
    // The history's newest change, or undo, is the file as it is.
    const std::vector<Journal> history = ReadHistory(io, state, path);
    if (history_holds_the_file && !history.empty() &&
        history.back().digest_after != PowerLossDigest(ReadFileBytes(path))) {
      return "the history's newest change is not what the saved game holds" + said;
    }
    LocatedRecords records;
    if (!testing::ScanAccepted(save, records)) return "the scan refuses the saved game" + said;
  }
  for (const BackupCopy& copy : ListBackups(io, state.BackupFolder(io, places.game), "GAME")) {
    const std::string bytes = ReadFileBytes(copy.path.Full());
    if (!known.contains(bytes)) return "the backup " + copy.name + " holds bytes never saved";
    if (PowerLossDigest(bytes) != copy.digest) {
      return "the backup " + copy.name + " does not hold its name's digest";
    }
  }
  return std::nullopt;
}

class PowerLossTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::printf("PowerLoss: seed %llu, up to %llu states a crash point\n",
                static_cast<unsigned long long>(seed_),
                static_cast<unsigned long long>(states_per_cut_));
  }

  void WriteGames(const PowerLossPlaces& places) const {
    game_.image.WriteTo(places.game);
    game_.image.WriteTo(places.other);
  }

  // Every crash point of the run and the states the sample gives for each,
  // each laid out on the disk and opened again.
  void CutPowerEverywhere(const PowerCutDisk& disk, const PowerLossPlaces& places,
                          const PowerLossRun& run) {
    std::set<std::string> known = {run.before};
    for (const auto& step : run.steps) known.insert(step.holds);
    const std::string other(game_.image.bytes().begin(), game_.image.bytes().end());
    const std::vector<testing::DiskChange>& changes = disk.Changes();
    testing::DiskModel model = disk.Start();
    size_t tried = 0;
    size_t broken = 0;
    // Only the calls that change the disk make one crash point differ from
    // the one before.
    for (size_t cut = 0; cut <= changes.size(); ++cut) {
      size_t returned = 0;
      while (returned < run.steps.size() && run.steps[returned].changes <= cut) ++returned;
      std::set<std::string> allowed = {returned == 0 ? run.before : run.steps[returned - 1].holds};
      if (returned < run.steps.size()) allowed.insert(run.steps[returned].holds);
      for (const auto& choices :
           testing::CrashChoices(model.ChoiceGroups(), states_per_cut_, random_)) {
        disk.LayOut(model.Image(choices));
        ++tried;
        const auto broke =
            PowerLossVerdict(places, allowed, known, other, run.history_holds_the_file);
        if (broke && ++broken <= 3) {
          ADD_FAILURE() << run.name << ": a power cut after change " << cut << " of "
                        << changes.size()
                        << (cut > 0 ? " (" + disk.Describe(cut - 1) + ")" : std::string()) << ": "
                        << *broke;
        }
      }
      if (cut < changes.size()) model.Apply(changes[cut]);
    }
    std::printf(
        "PowerLoss: %s: %zu crash states at %zu crash points tried, %zu broke the promise\n",
        run.name.c_str(), tried, changes.size() + 1, broken);
    EXPECT_EQ(broken, 0u) << run.name;
  }

  const testing::StandardGame game_ = testing::BuildStandardGame();
  const uint64_t seed_ = PowerLossSetting("SGEDIT_POWER_LOSS_SEED", kPowerLossDefaultSeed);
  const uint64_t states_per_cut_ =
      PowerLossSetting("SGEDIT_POWER_LOSS_STATES", kPowerLossDefaultStates);
  std::mt19937_64 random_{seed_};
};

// Each editor's commit first, with the backup, and the next editor's later
// in the same open: one test each, so that they run side by side.
class PowerLossEditorTest : public PowerLossTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(PowerLossEditorTest, FirstAndLaterCommitGiveTheOldOrTheNewFile) {
  const size_t first = GetParam();
  PowerLossPlaces places;
  WriteGames(places);
  PowerCutDisk disk(places.top, places.keep);
  PowerLossRun run;
  run.before = ReadFileBytes(places.game);
  {
    SaveGame save(disk);
    WriteRecord save_record;
    StateDirectory state(places.state_dir);
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    const std::vector<StagedChange> staged = RecordStagedChanges(game_, {first, (first + 1) % 5});
    run.name = staged[0].editor + ", then " + staged[1].editor;
    ASSERT_EQ(CommitChanges(save, save_record, state, staged[0].change).result,
              CommitResult::kWritten);
    run.StepDone(disk, places.game);
    ASSERT_EQ(CommitChanges(save, save_record, state, staged[1].change).result,
              CommitResult::kWritten);
    run.StepDone(disk, places.game);
    save.CloseSaveGame();
    SettleJournals(save_record, disk, state);
    run.StepDone(disk, places.game);
  }
  ASSERT_NE(run.steps[0].holds, run.before) << run.name;
  ASSERT_NE(run.steps[1].holds, run.steps[0].holds) << run.name;
  CutPowerEverywhere(disk, places, run);
}

INSTANTIATE_TEST_SUITE_P(PowerLoss, PowerLossEditorTest, ::testing::Range<size_t>(0, 5));

TEST_F(PowerLossTest, AnUndoGivesTheFileBeforeOrAfterItAndTheHistoryAgrees) {
  PowerLossPlaces places;
  WriteGames(places);
  const StateDirectory state(places.state_dir);
  {
    // Edit Resources, made and closed on a sound disk.
    SaveGame save;
    WriteRecord save_record;
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    ChangeSet change = RecordStagedChanges(game_, {kEditResources})[0].change;
    change.screen = "Edit Resources";
    ASSERT_EQ(CommitChanges(save, save_record, state, change).result, CommitResult::kWritten);
    save.CloseSaveGame();
    SettleJournals(save_record, SystemFileIo(), state);
  }
  PowerCutDisk disk(places.top, places.keep);
  PowerLossRun run{"an undo of Edit Resources", ReadFileBytes(places.game), {}};
  {
    SaveGame save(disk);
    WriteRecord save_record;
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    ASSERT_EQ(UndoNewestChange(save, save_record, state).result, UndoResult::kTookBack);
    run.StepDone(disk, places.game);
    save.CloseSaveGame();
    SettleJournals(save_record, disk, state);
    run.StepDone(disk, places.game);
  }
  ASSERT_EQ(run.steps[0].holds, ReadFileBytes(places.other));
  CutPowerEverywhere(disk, places, run);
}

TEST_F(PowerLossTest, ACommitAfterOneWhoseJournalCouldNotBeWrittenGivesTheOldOrTheNewFile) {
  PowerLossPlaces places;
  WriteGames(places);
  testing::FailingIo failing;
  failing.faults = {{testing::FailingIo::Target::kJournal, testing::FailingIo::Call::kWrite}};
  PowerCutDisk disk(places.top, places.keep, failing);
  PowerLossRun run{"Show Map after a full disk", ReadFileBytes(places.game), {}};
  {
    SaveGame save(disk);
    WriteRecord save_record;
    StateDirectory state(places.state_dir);
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    // Many sectors, so that a power cut can tear the write.
    const ChangeSet cells = RecordStagedChanges(game_, {kShowMap})[0].change;
    ASSERT_EQ(CommitChanges(save, save_record, state, cells).result, CommitResult::kNoJournal);
    run.StepDone(disk, places.game);
    ASSERT_EQ(CommitChanges(save, save_record, state, cells).result, CommitResult::kWritten);
    run.StepDone(disk, places.game);
  }
  ASSERT_NE(run.steps[1].holds, run.before);
  CutPowerEverywhere(disk, places, run);
}

TEST_F(PowerLossTest, TheRepairOfACommitCutShortGivesTheOldFile) {
  PowerLossPlaces places;
  WriteGames(places);
  {
    // Show Map on a disk that fills up after half of its first write.
    testing::FailingIo failing;
    failing.short_writes = true;
    failing.faults = {
        {testing::FailingIo::Target::kSaveGame, testing::FailingIo::Call::kWrite, 2, true}};
    SaveGame save(failing);
    WriteRecord save_record;
    StateDirectory state(places.state_dir);
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    const ChangeSet cells = RecordStagedChanges(game_, {kShowMap})[0].change;
    ASSERT_EQ(CommitChanges(save, save_record, state, cells).result, CommitResult::kLeftForRepair);
  }
  const std::string original = ReadFileBytes(places.other);
  ASSERT_NE(ReadFileBytes(places.game), original) << "the first half-write should have landed";
  PowerCutDisk disk(places.top, places.keep);
  PowerLossRun run{"the repair of Show Map cut short", original, {}};
  {
    SaveGame save(disk);
    WriteRecord save_record;
    StateDirectory state(places.state_dir);
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    ASSERT_EQ(RepairUnfinishedCommit(save, save_record, state).result, RepairResult::kUndone);
    run.StepDone(disk, places.game);
  }
  ASSERT_EQ(run.steps[0].holds, original);
  CutPowerEverywhere(disk, places, run);
}

TEST_F(PowerLossTest, ARestoreGivesTheFileAsItWasOrTheBackup) {
  PowerLossPlaces places;
  WriteGames(places);
  const std::string original = ReadFileBytes(places.game);
  {
    SaveGame save;
    WriteRecord save_record;
    StateDirectory state(places.state_dir);
    ASSERT_EQ(save.OpenSaveGame(places.game), std::nullopt);
    const ChangeSet counters = RecordStagedChanges(game_, {kEditResources})[0].change;
    ASSERT_EQ(CommitChanges(save, save_record, state, counters).result, CommitResult::kWritten);
    save.CloseSaveGame();
    SettleJournals(save_record, SystemFileIo(), state);
  }
  PowerCutDisk disk(places.top, places.keep);
  PowerLossRun run{
      "--restore of the backup before Edit Resources", ReadFileBytes(places.game), {}, false};
  {
    const StateDirectory state(places.state_dir);
    const RestoreOutcome outcome = RestoreBackup(disk, state, places.game, "");
    ASSERT_EQ(outcome.result, RestoreResult::kRestored) << outcome.reason;
    ASSERT_EQ(outcome.not_flushed, "");
    run.StepDone(disk, places.game);
  }
  ASSERT_EQ(run.steps[0].holds, original);
  CutPowerEverywhere(disk, places, run);
}

}  // namespace
}  // namespace sgedit
