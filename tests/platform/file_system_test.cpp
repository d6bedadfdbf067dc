// SPDX-License-Identifier: MIT
// The platform's file system on real files in a scratch directory: the same
// expectations hold on every platform.
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "scoped_environment.h"
#include "testing/test_support.h"

namespace sgedit::platform {
namespace {

namespace fs = std::filesystem;

// The program's paths are UTF-8 on every platform.
using testing::PathOf;
using testing::Utf8;

// Checks opening, offset reads and writes, status, listing, renaming and removal on real files,
// with a fresh directory for each test. The helpers prepare and read files through the standard
// library, so results are checked by a different route from the functions under test. Those
// functions report failure as an optional text, where nullopt means success. The status tests
// compare what an open handle says with what the path says, which is how a file that was changed,
// replaced or removed behind an open handle can be noticed.
class FileSystemTest : public ::testing::Test {
 protected:
  // The random number in the name keeps apart test processes that run at the same time.
  void SetUp() override {
    std::random_device random;
    dir_ = fs::temp_directory_path() / ("sgedit-fs-test-" + std::to_string(random()));
    fs::create_directory(dir_);
  }
  // The overload with an error code does not throw, so a directory that cannot be fully removed
  // does not fail a test that has passed.
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Joins with a forward slash, which Windows accepts too, and gives UTF-8 text; the standard
  // library's streams need it turned back with PathOf.
  std::string Path(const std::string& name) const { return Utf8(dir_) + "/" + name; }

  // Replaces whatever the file held. Binary mode keeps Windows from turning newlines into two
  // bytes, and the stream closes on return, so the bytes are there for the next open.
  void WriteWhole(const std::string& name, const std::string& bytes) const {
    std::ofstream out(PathOf(Path(name)), std::ios::binary);
    out << bytes;
  }

  // A file that cannot be opened reads as empty, so comparing with an empty string would not prove
  // that it exists.
  std::string ReadWhole(const std::string& name) const {
    std::ifstream in(PathOf(Path(name)), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Moves the file's last write an hour back, so that a write now is seen
  // even where file times are coarse.
  void Age(const std::string& name) const {
    const fs::path path = PathOf(Path(name));
    fs::last_write_time(path, fs::last_write_time(path) - std::chrono::hours(1));
  }

  FileStatus StatusOfOpened(const std::string& name) const {
    File file;
    EXPECT_EQ(OpenExisting(Path(name), Access::kReadOnly, file), std::nullopt);
    const std::optional<FileStatus> status = StatusOf(file);
    EXPECT_TRUE(status.has_value());
    return status.value_or(FileStatus{});
  }

  fs::path dir_;
};

TEST_F(FileSystemTest, OpenRefusesWhatIsNoRegularFile) {
  fs::create_directory(dir_ / "sub");
  File file;
  const Failure missing = OpenExisting(Path("missing.gam"), Access::kReadWrite, file);
  ASSERT_TRUE(missing.has_value());
  // The reason must be a bare phrase, with no full stop and no newline, so a caller can build it
  // into a longer message.
  EXPECT_FALSE(missing->empty());
  EXPECT_NE(missing->back(), '.');
  EXPECT_EQ(missing->find('\n'), std::string::npos);
  EXPECT_FALSE(file.IsOpen());

  EXPECT_EQ(OpenExisting(Path("sub"), Access::kReadWrite, file), "Not a regular file");
  // POSIX lets a directory be opened for reading but not for writing, so the read-only case needs
  // a check of the file's type to be refused with this same text.
  EXPECT_EQ(OpenExisting(Path("sub"), Access::kReadOnly, file), "Not a regular file");
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(FileSystemTest, ReadsAndWritesAtOffsets) {
  WriteWhole("save.gam", "0123456789");
  File file;
  ASSERT_EQ(OpenExisting(Path("save.gam"), Access::kReadWrite, file), std::nullopt);

  // The arguments are data, size and offset: "ab" at 7 replaces the bytes 7 and 8 and leaves the 9
  // after them.
  const IoResult written = WriteAt(file, "ab", 2, 7);
  EXPECT_EQ(written.done, 2u);
  EXPECT_EQ(written.failure, std::nullopt);
  EXPECT_EQ(WriteAt(file, "Z", 1, 12).done, 1u);  // past the end: the gap reads as zeros
  EXPECT_EQ(Flush(file), std::nullopt);
  // The length is given because the text contains zero bytes, at which a plain literal would end.
  // It is 13: ten old bytes, two of gap and the Z at offset 12.
  EXPECT_EQ(ReadWhole("save.gam"), std::string("0123456ab9\0\0Z", 13));

  struct Case {
    int64_t offset;
    size_t size;
    std::string expected;
  };
  const Case cases[] = {
      {0, 4, "0123"}, {6, 3, "6ab"}, {10, 8, std::string("\0\0Z", 3)},  // short at the end
      {13, 4, ""},                                                      // at the end
      {500, 4, ""},                                                     // past it
  };
  for (const Case& c : cases) {
    char buffer[16] = {};
    const IoResult read = ReadAt(file, buffer, c.size, c.offset);
    // Reaching the end is not a failure; done alone tells how much arrived. Asking for 8 bytes at
    // 10 gives 3, and at 13 or 500 gives 0.
    EXPECT_EQ(read.failure, std::nullopt) << c.offset;
    EXPECT_EQ(std::string(buffer, read.done), c.expected) << c.offset;
  }

  File reader;
  ASSERT_EQ(OpenExisting(Path("save.gam"), Access::kReadOnly, reader), std::nullopt);
  // The refusal must come from the handle's own access, since the file itself is writable and
  // still open for writing through the first handle.
  const IoResult refused = WriteAt(reader, "x", 1, 0);
  EXPECT_EQ(refused.done, 0u);
  EXPECT_TRUE(refused.failure.has_value());
  EXPECT_EQ(ReadWhole("save.gam")[0], '0');
}

TEST_F(FileSystemTest, OpenLeavesOthersFreeToWriteRenameAndDelete) {
  WriteWhole("save.gam", "abc");
  File file;
  ASSERT_EQ(OpenExisting(Path("save.gam"), Access::kReadWrite, file), std::nullopt);
  File other;
  // On Windows a second open, a rename or a removal fails unless the first open agreed to share
  // the file for it. POSIX systems have no such limit.
  ASSERT_EQ(OpenExisting(Path("save.gam"), Access::kReadWrite, other), std::nullopt);
  EXPECT_EQ(WriteAt(other, "X", 1, 0).done, 1u);
  EXPECT_EQ(RenameFile(Path("save.gam"), Path("moved.gam")), std::nullopt);
  EXPECT_EQ(RemoveFile(Path("moved.gam")), std::nullopt);
  char byte = 0;
  // The handle belongs to the file and not to its name, so it still reads, and it sees the byte
  // written through the other handle.
  EXPECT_EQ(ReadAt(file, &byte, 1, 0).done, 1u);
  EXPECT_EQ(byte, 'X');
}

TEST_F(FileSystemTest, CreateNewRefusesAnExistingFile) {
  File file;
  ASSERT_EQ(CreateNew(Path("journal"), file), std::nullopt);
  EXPECT_EQ(WriteAt(file, "j", 1, 0).done, 1u);
  // Closed first, so that IsOpen below speaks of the refused attempt and not of this one.
  file.Close();
  EXPECT_EQ(ReadWhole("journal"), "j");

  EXPECT_TRUE(CreateNew(Path("journal"), file).has_value());
  EXPECT_FALSE(file.IsOpen());
  // The refused call must not have emptied the existing file, as an ordinary create would.
  EXPECT_EQ(ReadWhole("journal"), "j");
}

TEST_F(FileSystemTest, StatusTellsFilesApartAndSeesChanges) {
  WriteWhole("save.gam", "original");
  // Without this, the write below could fall into the same tick as the file's creation and leave
  // its time the same.
  Age("save.gam");
  File file;
  ASSERT_EQ(OpenExisting(Path("save.gam"), Access::kReadWrite, file), std::nullopt);
  const std::optional<FileStatus> opened = StatusOf(file);
  const std::optional<FileStatus> by_path = StatusOfPath(Path("save.gam"));
  ASSERT_TRUE(opened.has_value());
  ASSERT_TRUE(by_path.has_value());
  // The handle and the path must give the same answer for an untouched file, or every later
  // comparison between them would report a change.
  EXPECT_TRUE(opened->Unchanged(*by_path));
  EXPECT_TRUE(opened->regular);
  EXPECT_TRUE(opened->linked);
  EXPECT_EQ(opened->length, 8);

  // Same length, contents written in place: the same file, changed.
  EXPECT_EQ(WriteAt(file, "O", 1, 0).done, 1u);
  const std::optional<FileStatus> written = StatusOfPath(Path("save.gam"));
  ASSERT_TRUE(written.has_value());
  EXPECT_TRUE(written->SameFile(*opened));
  EXPECT_FALSE(written->Unchanged(*opened));
  EXPECT_NE(written->modified_ns, opened->modified_ns);

  // Another file of the same length renamed over it. Windows refuses to
  // replace a file that is open, so the editor's handle is closed first.
  file.Close();
  WriteWhole("other.gam", "replaced");
  // The rename carries this older time along to save.gam. The file written anew further down then
  // differs from it by about an hour, even if it gets the same file number.
  Age("other.gam");
  ASSERT_EQ(RenameFile(Path("other.gam"), Path("save.gam")), std::nullopt);
  const std::optional<FileStatus> replaced = StatusOfPath(Path("save.gam"));
  ASSERT_TRUE(replaced.has_value());
  EXPECT_FALSE(replaced->Unchanged(*written));
  EXPECT_EQ(ReadWhole("save.gam"), "replaced");
  EXPECT_EQ(StatusOfPath(Path("other.gam")), std::nullopt);

  // Removed and written anew with the same bytes: the system may hand the
  // new file the old one's number, but its times tell it apart.
  ASSERT_EQ(RemoveFile(Path("save.gam")), std::nullopt);
  WriteWhole("save.gam", "replaced");
  const std::optional<FileStatus> recreated = StatusOfPath(Path("save.gam"));
  ASSERT_TRUE(recreated.has_value());
  EXPECT_FALSE(recreated->Unchanged(*replaced));

  fs::create_directory(dir_ / "sub");
  const std::optional<FileStatus> directory = StatusOfPath(Path("sub"));
  // A directory has a status, unlike a missing path, so callers must look at the regular flag and
  // not just at whether there is a value.
  ASSERT_TRUE(directory.has_value());
  EXPECT_FALSE(directory->regular);
  EXPECT_TRUE(directory->directory);
  EXPECT_FALSE(recreated->directory);
}

// On POSIX a removed file lives on while a handle is open, with no name left. Its status can still
// be read, and linked is what tells it from a file that is still in place.
TEST_F(FileSystemTest, AnOpenFileRemovedByOthersIsNoLongerLinked) {
  WriteWhole("save.gam", "abc");
  File file;
  ASSERT_EQ(OpenExisting(Path("save.gam"), Access::kReadOnly, file), std::nullopt);
  ASSERT_EQ(RemoveFile(Path("save.gam")), std::nullopt);
  if (StatusOfPath(Path("save.gam")).has_value()) {
    GTEST_SKIP() << "this system keeps a removed file's name, fully usable, until its last "
                    "handle is closed (Wine does)";
  }
  const std::optional<FileStatus> status = StatusOf(file);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->linked);
}

// A saved game's history and backups are found by its absolute path.
TEST_F(FileSystemTest, AbsolutePathNamesAFileOneWayHoweverItsCaseIsTyped) {
  ASSERT_EQ(MakeDirectories(Path("SaveGame")), std::nullopt);
  WriteWhole("SaveGame/Game1.sav", "abc");
  if (!StatusOfPath(Path("SAVEGAME/GAME1.SAV")).has_value()) {
    GTEST_SKIP() << "this file system tells names apart by their case";
  }
  const std::string as_on_disk = AbsolutePath(Path("SaveGame/Game1.sav"));
  const std::string ending = std::string("SaveGame") + kPathSeparator + "Game1.sav";
  EXPECT_TRUE(as_on_disk.ends_with(ending)) << as_on_disk;
  for (const char* typed : {"SAVEGAME/GAME1.SAV", "savegame/game1.sav", "SaveGame/GAME1.sav"}) {
    EXPECT_EQ(AbsolutePath(Path(typed)), as_on_disk) << typed;
  }
  // A name not on the disk keeps its letters; its directory's are the disk's.
  const std::string dir = as_on_disk.substr(0, as_on_disk.size() - std::string("Game1.sav").size());
  EXPECT_EQ(AbsolutePath(Path("SAVEGAME/Game2.sav")), dir + "Game2.sav");
}

TEST_F(FileSystemTest, ListsEveryEntryAndMarksTheHiddenOnes) {
  const std::string unicode_name = "K\xC3\xB6nig \xE2\x82\xAC.gam";  // "König €.gam"
  WriteWhole("SAVE1.GAM", "a");
  WriteWhole(".backup", "b");
  WriteWhole(unicode_name, "c");
  fs::create_directory(dir_ / "sub");

  std::vector<std::pair<std::string, bool>> listed;
  for (const DirectoryEntry& entry : ListDirectory(Utf8(dir_))) {
    listed.emplace_back(entry.name, entry.hidden);
  }
  // Directories are listed in no fixed order, so both sides are sorted. Comparing the whole lists
  // also shows that "." and ".." are left out.
  std::sort(listed.begin(), listed.end());
  std::vector<std::pair<std::string, bool>> expected = {
      {".backup", true}, {unicode_name, false}, {"SAVE1.GAM", false}, {"sub", false}};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);

  // The listed name opens the file it names.
  File file;
  EXPECT_EQ(OpenExisting(Path(unicode_name), Access::kReadOnly, file), std::nullopt);
  // No directory there, or a file in its place: no entries, and no failure.
  for (const std::string& absent : {Path("missing"), Path("SAVE1.GAM")}) {
    // ReadDirectory hands back a failure beside the entries, so an absent directory can be told
    // from one that could not be read.
    const DirectoryListing listing = ReadDirectory(absent);
    EXPECT_TRUE(listing.entries.empty()) << absent;
    EXPECT_EQ(listing.failure, std::nullopt) << absent;
  }
}

TEST_F(FileSystemTest, MakesDirectoriesAndRenamesOverFiles) {
  const std::string nested = Path("state/sgedit/backups");
  EXPECT_EQ(MakeDirectories(nested), std::nullopt);
  // Asking for directories that already exist is a success, so callers need not check first. The
  // first call also makes the parents.
  EXPECT_EQ(MakeDirectories(nested), std::nullopt);
  EXPECT_TRUE(fs::is_directory(PathOf(nested)));
  EXPECT_EQ(FlushDirectory(nested), std::nullopt);

  WriteWhole("plain", "x");
  // A plain file stands where a parent directory is needed, so this has to fail.
  EXPECT_TRUE(MakeDirectories(Path("plain/below")).has_value());

  WriteWhole("new", "new");
  WriteWhole("old", "old");
  EXPECT_EQ(RenameFile(Path("new"), Path("old")), std::nullopt);
  EXPECT_EQ(ReadWhole("old"), "new");
  EXPECT_FALSE(fs::exists(dir_ / "new"));
  // The source went away with the first rename, so repeating it is a failure.
  EXPECT_TRUE(RenameFile(Path("new"), Path("old")).has_value());
}

TEST_F(FileSystemTest, RenamesOwnFilesOnlyToAFreeName) {
  // Two sgedits that chose one name at once must both keep their files.
  fs::permissions(dir_, fs::perms::owner_all);
  const OwnPath own{Utf8(dir_), {}};
  WriteWhole("mine", "mine");
  WriteWhole("theirs", "theirs");
  EXPECT_TRUE(RenameOwnFile(own.Below("mine"), own.Below("theirs")).has_value());
  EXPECT_EQ(ReadWhole("mine"), "mine");
  EXPECT_EQ(ReadWhole("theirs"), "theirs");
  EXPECT_EQ(RenameOwnFile(own.Below("mine"), own.Below("free")), std::nullopt);
  EXPECT_EQ(ReadWhole("free"), "mine");
  EXPECT_FALSE(fs::exists(dir_ / "mine"));
}

TEST_F(FileSystemTest, StateDirectoryFollowsTheEnvironment) {
  const std::string home = Utf8(dir_);
  {
    // Each platform reads one of these.
    testing::ScopedEnvironment xdg("XDG_STATE_HOME", home);
    testing::ScopedEnvironment local_app_data("LOCALAPPDATA", home);
    EXPECT_EQ(StateDirectory(), home + kPathSeparator + "sgedit");
  }
  // The pair set above ends with its block. HOME is unset as well because it is the usual fallback
  // when XDG_STATE_HOME is missing; with none of them there must be no directory, not a made-up
  // one.
  testing::ScopedEnvironment xdg("XDG_STATE_HOME", std::nullopt);
  testing::ScopedEnvironment local_app_data("LOCALAPPDATA", std::nullopt);
  testing::ScopedEnvironment user_home("HOME", std::nullopt);
  EXPECT_EQ(StateDirectory(), std::nullopt);
}

}  // namespace
}  // namespace sgedit::platform
