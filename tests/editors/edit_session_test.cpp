// SPDX-License-Identifier: MIT
// The session's first commit after the open, which waits for the digest its
// threads worked out meanwhile, or reads the file for it when they could not.
#include "editors/edit_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>

#include "store/backup.h"
#include "testing/failing_disk.h"
#include "testing/savegame_builder.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::FailingIo;
using testing::ReadFileBytes;
using testing::ScriptedConsole;
using testing::TempDir;

TEST(EditSessionTest, TheFirstCommitBacksUpUnderTheDigestOfTheFileAsOpened) {
  constexpr int64_t kChanged = 300'000;
  for (const bool digest_read_fails : {false, true}) {
    TempDir dir;
    TempDir state_dir;
    const std::string path = dir.Path("GAME");
    testing::GameOptions options;
    options.size = 9 << 20;  // pieces for both of the digest's threads
    options.filler = testing::Filler::kRandom;
    testing::BuildStandardGame(options).image.WriteTo(path);
    const uint64_t opened_digest = testing::DigestOfFileAt(path);
    const std::string opened = ReadFileBytes(path);

    FailingIo io;
    StateDirectory state(state_dir.path());
    NameTables names;
    EditSession session(names, state, io);
    ASSERT_EQ(session.Game().OpenSaveGame(path), std::nullopt);
    ScanProgress unseen;
    ASSERT_EQ(ScanSaveGame(session.Game(), session.Records(), unseen).result,
              ScanResult::kAccepted);
    if (digest_read_fails) {
      // The digest's mappings are refused, so it reads; the next read of the
      // saved game is the digest's.
      const int maps = io.Count(FailingIo::Target::kSaveGame, FailingIo::Call::kMap);
      const int reads = io.Count(FailingIo::Target::kSaveGame, FailingIo::Call::kRead);
      io.faults = {{FailingIo::Target::kSaveGame, FailingIo::Call::kMap, maps + 1, true, ENODEV},
                   {FailingIo::Target::kSaveGame, FailingIo::Call::kRead, reads + 1, false, EIO}};
    }
    session.StartDigest();

    ChangeSet changes;
    const auto old_byte = static_cast<uint8_t>(opened[kChanged]);
    changes.Write(kChanged, static_cast<uint8_t>(old_byte + 1), old_byte);
    ScriptedConsole t;
    ASSERT_TRUE(session.Commit(t.console, changes)) << digest_read_fails;

    EXPECT_EQ(static_cast<uint8_t>(ReadFileBytes(path)[kChanged]), old_byte + 1);
    const std::vector<BackupCopy> copies = ListBackups(io, state.BackupFolder(io, path), "GAME");
    ASSERT_EQ(copies.size(), 1u) << digest_read_fails;
    EXPECT_EQ(copies.front().digest, opened_digest) << digest_read_fails;
    EXPECT_EQ(ReadFileBytes(copies.front().path.Full()), opened);
  }
}

TEST(EditSessionTest, AFileChangedSinceTheOpenIsToldWithoutWaitingForTheDigest) {
  // Declared before the session, whose digest threads use them until it ends.
  std::mutex mutex;
  std::condition_variable changed;
  bool answered = false;
  bool watchdog_let_go = false;
  TempDir dir;
  TempDir state_dir;
  const std::string path = dir.Path("GAME");
  testing::BuildStandardGame().image.WriteTo(path);
  FailingIo io;
  StateDirectory state(state_dir.path());
  NameTables names;
  EditSession session(names, state, io);
  ASSERT_EQ(session.Game().OpenSaveGame(path), std::nullopt);
  ScanProgress unseen;
  ASSERT_EQ(ScanSaveGame(session.Game(), session.Records(), unseen).result, ScanResult::kAccepted);

  // The digest's mappings and reads stall, as on a very slow disk, until the
  // commit has answered; should it wait for them, a watchdog lets them go
  // after a while, and the test fails.
  io.after = [&](FailingIo::Target target, FailingIo::Call call, int) {
    const bool loads = call == FailingIo::Call::kMap || call == FailingIo::Call::kRead;
    if (target != FailingIo::Target::kSaveGame || !loads) return;
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return answered || watchdog_let_go; });
  };
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!changed.wait_for(lock, std::chrono::seconds(30), [&] { return answered; })) {
      watchdog_let_go = true;
      changed.notify_all();
    }
  });
  session.StartDigest();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the clock moves on
  std::fstream(path, std::ios::in | std::ios::out | std::ios::binary) << "SAVED";

  ChangeSet changes;
  changes.Write(7, 'Z');
  ScriptedConsole t;
  t.keys.Add(" ");
  EXPECT_FALSE(session.Commit(t.console, changes));
  {
    std::lock_guard lock(mutex);
    answered = true;
  }
  changed.notify_all();
  watchdog.join();
  EXPECT_FALSE(watchdog_let_go) << "the commit waited for the digest of a changed file";
  EXPECT_EQ(testing::RowText(t.screen(), 22),
            "The saved game was replaced or changed since it was opened; nothing was written.");
}

}  // namespace
}  // namespace sgedit
