// SPDX-License-Identifier: MIT
// A directory's flush reaches the system: the power-loss tests model the
// names a flush makes durable above this layer, so only here can a flush
// that never calls fsync be seen. The test binary's own fsync stands in
// front of the C library's, counts the directories it is given and passes
// the call on to the kernel.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/file_system.h"
#include "testing/test_support.h"

namespace {

std::atomic<int> directories_flushed{0};

}  // namespace

extern "C" int fsync(int fd) {
  struct stat info = {};
  if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) ++directories_flushed;
  return static_cast<int>(syscall(SYS_fsync, fd));
}

namespace sgedit::platform {
namespace {

TEST(DirectoryFlushTest, EachDirectoryFlushIsAnFsyncOfThatDirectory) {
  testing::TempDir home;
  const std::string root = home.Path("sgedit");
  std::filesystem::create_directory(root);
  ASSERT_EQ(chmod(root.c_str(), 0700), 0);

  const int before = directories_flushed.load();
  ASSERT_EQ(FlushDirectory(home.path()), std::nullopt);
  EXPECT_EQ(directories_flushed.load(), before + 1) << "by path";
  ASSERT_EQ(FlushOwnDirectory(OwnPath{root, {}}), std::nullopt);
  EXPECT_EQ(directories_flushed.load(), before + 2) << "walked to";
}

}  // namespace
}  // namespace sgedit::platform
