// SPDX-License-Identifier: MIT
// Links and writable directories in the state directory, which POSIX lets
// another user set up: nothing is written anywhere.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "store/commit.h"
#include "store/journal_file.h"
#include "testing/failing_disk.h"
#include "testing/test_support.h"

namespace sgedit {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

ChangeSet StagedZ() {
  ChangeSet change;
  change.Write(2, 'Z', 'c');
  return change;
}

std::vector<std::string> EntriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(StateDirectoryTest, AStateDirectoryThatOthersCouldTurnIsRefused) {
  TempDir dir;
  TempDir state_dir;
  StateDirectory state(state_dir.path());
  const std::string path = dir.Path("GAME1.SAV");
  WriteFileBytes(path, "abcdefgh");
  SaveGame save;
  WriteRecord save_record;
  ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
  TempDir elsewhere;
  const std::string victim = elsewhere.Path("OTHER.SAV");
  WriteFileBytes(victim, "victim's bytes");
  const std::string journal_dir = state.JournalDir().Full();
  struct Case {
    const char* name;
    std::function<void()> set_up;
    CommitResult result;
    std::string directory;
  } cases[] = {
      {"a link in the journal's place",
       [&] {
         std::filesystem::create_directories(journal_dir);
         std::filesystem::create_symlink(victim, state.JournalPath(save.OpenedStatus()).Full());
       },
       CommitResult::kNoJournal, journal_dir},
      {"a linked journal directory",
       [&] { std::filesystem::create_directory_symlink(elsewhere.path(), journal_dir); },
       CommitResult::kUnsafeStateDir, journal_dir},
      {"a state directory others can write",
       [&] {
         std::filesystem::permissions(state_dir.path(), std::filesystem::perms::group_write,
                                      std::filesystem::perm_options::add);
       },
       CommitResult::kUnsafeStateDir, state_dir.path()},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(journal_dir);
    std::filesystem::permissions(state_dir.path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    c.set_up();
    const CommitOutcome outcome = CommitChanges(save, save_record, state, StagedZ());
    EXPECT_EQ(outcome.result, c.result) << c.name;
    EXPECT_EQ(outcome.directory, c.directory) << c.name;
    EXPECT_EQ(ReadFileBytes(path), "abcdefgh") << c.name;
    EXPECT_EQ(ReadFileBytes(victim), "victim's bytes") << c.name;
    EXPECT_EQ(EntriesOf(elsewhere.path()), std::vector<std::string>{"OTHER.SAV"}) << c.name;
  }
}

TEST(StateDirectoryTest, AParentAnyoneCanWriteWithoutTheStickyBitIsRefused) {
  TempDir dir;
  TempDir home;
  const std::string path = dir.Path("GAME1.SAV");
  WriteFileBytes(path, "abcdefgh");
  // XDG_STATE_HOME as a directory anyone may write: another user could put
  // a directory of theirs in sgedit's place there.
  const std::string xdg = home.Path("state");
  std::filesystem::create_directory(xdg);
  const StateDirectory state(xdg + "/sgedit");
  for (const bool sticky : {false, true}) {
    ASSERT_EQ(chmod(xdg.c_str(), sticky ? 01777 : 0777), 0);
    SaveGame save;
    WriteRecord record;
    ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
    const CommitOutcome outcome = CommitChanges(save, record, state, StagedZ());
    if (sticky) {
      EXPECT_EQ(outcome.result, CommitResult::kWritten) << "as /tmp is";
    } else {
      EXPECT_EQ(outcome.result, CommitResult::kUnsafeStateDir);
      EXPECT_EQ(outcome.directory, xdg);
      EXPECT_EQ(outcome.reason,
                "can be written by anyone and has no sticky bit; it needs one, as /tmp has");
      EXPECT_EQ(ReadFileBytes(path), "abcdefgh");
    }
  }
}

TEST(StateDirectoryTest, AJournalDirectorySwappedForALinkAfterItsCheckLeadsNowhere) {
  TempDir dir;
  TempDir state_dir;
  TempDir elsewhere;
  const StateDirectory state(state_dir.path());
  const std::string path = dir.Path("GAME1.SAV");
  WriteFileBytes(path, "abcdefgh");
  testing::FailingIo io;
  SaveGame save(io);
  WriteRecord record;
  ASSERT_EQ(save.OpenSaveGame(path), std::nullopt);
  // Once the journal's directory was checked and the backup made, another
  // program of the user's puts a link to elsewhere in its place.
  const std::string journal_dir = state.JournalDir().Full();
  io.after = [&](testing::FailingIo::Target target, testing::FailingIo::Call call, int) {
    if (target != testing::FailingIo::Target::kBackup ||
        call != testing::FailingIo::Call::kFlushDirectory ||
        !std::filesystem::exists(journal_dir) || std::filesystem::is_symlink(journal_dir)) {
      return;
    }
    std::filesystem::rename(journal_dir, journal_dir + ".moved");
    std::filesystem::create_directory_symlink(elsewhere.path(), journal_dir);
  };
  const CommitOutcome outcome = CommitChanges(save, record, state, StagedZ());
  EXPECT_EQ(outcome.result, CommitResult::kNoJournal);
  EXPECT_TRUE(EntriesOf(elsewhere.path()).empty()) << "no journal was written through the link";
  EXPECT_EQ(ReadFileBytes(path), "abcdefgh");
}

}  // namespace
}  // namespace sgedit
