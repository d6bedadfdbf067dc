// SPDX-License-Identifier: MIT
// sgedit's own files reached by walking down the state directory: a link or
// a directory others can write anywhere on the way stops every call, and
// nothing is made, read or removed where the way would have led.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/file_system.h"
#include "testing/test_support.h"

namespace sgedit::platform {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

struct Call {
  const char* name;
  std::function<Failure(const OwnPath& journal_dir)> make;
};

const Call kCalls[] = {
    {"create",
     [](const OwnPath& dir) {
       File file;
       return CreateOwnFile(dir.Below("new"), file);
     }},
    {"open",
     [](const OwnPath& dir) {
       File file;
       return OpenOwnFile(dir.Below("there"), Access::kReadWrite, file);
     }},
    {"remove", [](const OwnPath& dir) { return RemoveOwnFile(dir.Below("there")); }},
    {"rename",
     [](const OwnPath& dir) { return RenameOwnFile(dir.Below("there"), dir.Below("b")); }},
    {"make a directory",
     [](const OwnPath& dir) {
       bool created = false;
       return MakeOwnDirectory(dir.Below("sub"), created);
     }},
    {"flush", [](const OwnPath& dir) { return FlushOwnDirectory(dir); }},
    {"list", [](const OwnPath& dir) { return ReadOwnDirectory(dir).failure; }},
};

class OwnFilesTest : public ::testing::Test {
 protected:
  TempDir home_;
  TempDir elsewhere_;
  std::string root_ = home_.Path("sgedit");
  OwnPath journal_dir_{root_, {"journal"}};

  void SetUp() override {
    fs::create_directory(root_);
    ASSERT_EQ(chmod(root_.c_str(), 0700), 0);
    WriteFileBytes(elsewhere_.Path("there"), "someone's");
  }
  void ExpectElsewhereUntouched(const char* call) {
    EXPECT_EQ(ReadFileBytes(elsewhere_.Path("there")), "someone's") << call;
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere_.path()), fs::directory_iterator()), 1)
        << call;
  }
};

TEST_F(OwnFilesTest, EveryCallWorksInTheUsersOwnDirectories) {
  fs::create_directory(journal_dir_.Full());
  ASSERT_EQ(chmod(journal_dir_.Full().c_str(), 0700), 0);
  WriteFileBytes(journal_dir_.Below("there").Full(), "mine");
  for (const Call& call : kCalls) {
    EXPECT_EQ(call.make(journal_dir_), std::nullopt) << call.name;
    // Each call finds what the one before left.
    if (!fs::exists(journal_dir_.Below("there").Full())) {
      WriteFileBytes(journal_dir_.Below("there").Full(), "mine");
    }
  }
  EXPECT_TRUE(fs::exists(journal_dir_.Below("new").Full()));
  EXPECT_TRUE(fs::is_directory(journal_dir_.Below("sub").Full()));
}

TEST_F(OwnFilesTest, ALinkOnTheWayStopsEveryCall) {
  fs::create_directory_symlink(elsewhere_.path(), journal_dir_.Full());
  for (const Call& call : kCalls) {
    EXPECT_TRUE(call.make(journal_dir_).has_value()) << call.name;
    ExpectElsewhereUntouched(call.name);
  }
  bool there = false;
  EXPECT_EQ(CheckOwnDirectory(journal_dir_, there), "is a symbolic link");
  EXPECT_TRUE(there);
  const auto status = StatusOfOwn(journal_dir_);
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->directory) << "the link is looked at, not followed";
}

TEST_F(OwnFilesTest, ALinkedStateDirectoryStopsEveryCallBelowIt) {
  fs::create_directory(elsewhere_.Path("journal"));
  fs::remove(root_);
  fs::create_directory_symlink(elsewhere_.path(), root_);
  for (const Call& call : kCalls) {
    const Failure failure = call.make(journal_dir_);
    ASSERT_TRUE(failure.has_value()) << call.name;
    EXPECT_NE(failure->find(root_), std::string::npos) << call.name << ": " << *failure;
    EXPECT_TRUE(fs::is_empty(elsewhere_.Path("journal"))) << call.name;
  }
}

TEST_F(OwnFilesTest, ADirectoryOthersCanWriteOnTheWayStopsEveryCall) {
  fs::create_directory(journal_dir_.Full());
  WriteFileBytes(journal_dir_.Below("there").Full(), "mine");
  ASSERT_EQ(chmod(root_.c_str(), 0770), 0);
  for (const Call& call : kCalls) {
    EXPECT_EQ(call.make(journal_dir_), root_ + " can be written by other users") << call.name;
  }
  EXPECT_EQ(ReadFileBytes(journal_dir_.Below("there").Full()), "mine");
  EXPECT_FALSE(fs::exists(journal_dir_.Below("new").Full()));
}

}  // namespace
}  // namespace sgedit::platform
