// SPDX-License-Identifier: MIT
// The door every write goes through, seen from two sgedits on one saved
// game: what one does at its close cannot reach into the other's commit.
#include "store/lock_door.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "store/commit.h"
#include "store/repair.h"
#include "testing/failing_disk.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
using Target = FailingIo::Target;
using Call = FailingIo::Call;

struct Killed {};

TEST(LockDoorTest, AClosingEditorNeverRemovesTheJournalOfAnotherOnesCommit) {
  TempDir dir;
  TempDir state_dir;
  const StateDirectory state(state_dir.path(), std::chrono::milliseconds(50));
  const std::string path = dir.Path("GAME1.SAV");
  WriteFileBytes(path, "abcdefgh");
  FailingIo io;
  // Editor A commits and stays open; its spent journal has the name every
  // commit to this file uses.
  SaveGame a(io);
  WriteRecord a_record;
  ASSERT_EQ(a.OpenSaveGame(path), std::nullopt);
  ChangeSet first;
  first.Write(0, 'A', 'a');
  ASSERT_EQ(CommitChanges(a, a_record, state, first).result, CommitResult::kWritten);
  const std::string before_b = ReadFileBytes(path);

  // A closes. Right when it reads its journal, editor B commits to the same
  // file and is killed after its first write to it.
  SaveGame b(io);
  WriteRecord b_record;
  ASSERT_EQ(b.OpenSaveGame(path), std::nullopt);
  std::optional<CommitResult> b_result;
  io.after = [&](Target target, Call call, int) {
    if (target == Target::kJournal && call == Call::kRead && !b_result) {
      ChangeSet two_bytes;
      two_bytes.Write(3, 'B', 'd');
      two_bytes.Write(7, 'B', 'h');
      try {
        b_result = CommitChanges(b, b_record, state, two_bytes).result;
      } catch (const Killed&) {
        b_result = CommitResult::kLeftForRepair;
      }
    }
    if (target == Target::kSaveGame && call == Call::kWrite && b_result == std::nullopt) {
      throw Killed{};
    }
  };
  SettleJournals(a_record, io, state);
  ASSERT_TRUE(b_result);
  io.after = nullptr;

  // The next open finds the file as it was before B's commit, or repairs
  // it to that: never half changed with nothing to undo it.
  SaveGame next;
  WriteRecord next_record;
  ASSERT_EQ(next.OpenSaveGame(path), std::nullopt);
  const RepairOutcome repair = RepairUnfinishedCommit(next, next_record, state);
  EXPECT_NE(repair.result, RepairResult::kFailed) << repair.reason;
  EXPECT_EQ(ReadFileBytes(path), before_b) << "B's commit ended as " << static_cast<int>(*b_result);
}

TEST(LockDoorTest, ALockLetGoWithinTheWaitIsTaken) {
  TempDir dir;
  TempDir state_dir;
  const StateDirectory state(state_dir.path(), std::chrono::milliseconds(5000));
  const std::string path = dir.Path("GAME1.SAV");
  WriteFileBytes(path, "abcdefgh");
  // Another sgedit holds the lock for a moment, well within the wait.
  std::promise<void> holding;
  std::thread other([&] {
    DoorResult held = EnterByPath(SystemFileIo(), state, path);
    EXPECT_TRUE(held.lock);
    holding.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    held.lock.reset();
  });
  holding.get_future().wait();
  const DoorResult door = EnterByPath(SystemFileIo(), state, path);
  other.join();
  EXPECT_TRUE(door.lock) << (door.refusal ? static_cast<int>(door.refusal->kind) : -1);
}

// An editor keeps its lock file open from one commit to the next: the lock
// must still end with each commit, and a lock file removed or moved away
// meanwhile (the state directory cleared, or put aside) must not leave it
// locking a file nobody else can find.
TEST(LockDoorTest, AKeptLockFileLocksOnlyWhileACommitRuns) {
  TempDir dir;
  TempDir state_dir;
  const StateDirectory state(state_dir.path(), std::chrono::milliseconds(50));
  const std::string path = dir.Path("GAME1.SAV");
  WriteFileBytes(path, "abcdefgh");
  SaveGame editor;
  WriteRecord record;
  ASSERT_EQ(editor.OpenSaveGame(path), std::nullopt);
  const auto commit = [&](char value) {
    ChangeSet change;
    change.Write(0, static_cast<uint8_t>(value));
    return CommitChanges(editor, record, state, change).result;
  };
  ASSERT_EQ(commit('A'), CommitResult::kWritten);
  ASSERT_TRUE(record.lock_file.file.IsOpen());
  {
    const DoorResult other = EnterByIdentity(SystemFileIo(), state, editor.OpenedStatus());
    EXPECT_TRUE(other.lock) << "the lock outlived the commit";
  }

  struct Case {
    const char* name;
    std::function<void()> gone;
  } cases[] = {
      {"removed", [&] { std::filesystem::remove(record.lock_file.path.Full()); }},
      {"moved",
       [&] { std::filesystem::rename(record.lock_file.path.Full(), dir.Path("old.lock")); }},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(commit('A'), CommitResult::kWritten) << c.name;
    c.gone();
    const DoorResult other = EnterByIdentity(SystemFileIo(), state, editor.OpenedStatus());
    ASSERT_TRUE(other.lock) << c.name;
    EXPECT_EQ(commit('B'), CommitResult::kBusy) << "locked the " << c.name << " lock file";
    EXPECT_EQ(ReadFileBytes(path), "Abcdefgh") << c.name;
  }
}

}  // namespace
}  // namespace sgedit
