// SPDX-License-Identifier: MIT

#include "testing/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <span>
#include <stdexcept>

#include "platform/file_system.h"
#include "store/file_digest.h"

namespace sgedit::testing {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  // The bytes are copied unchanged, since char8_t and char strings do not convert to each other.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

TempDir::TempDir(const std::string& parent) {
  const fs::path base = parent.empty() ? fs::temp_directory_path() : PathOf(parent);
  // create_directory tells whether it made the directory, so a name another
  // test took at the same moment is passed over.
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The remainder keeps the number below a billion, so at most nine digits follow the prefix.
    const fs::path candidate = base / ("sgedit-test-" + std::to_string(random() % 1'000'000'000));
    // False means the directory already exists and costs one attempt; other failures, such as a
    // missing parent, throw at once.
    if (fs::create_directory(candidate)) {
      // The user's alone whatever the umask, as the editor wants of its state
      // directory, which tests keep in one of these.
      fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace);
      path_ = Utf8(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary directory in " + Utf8(base));
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away the owner's rights, and remove_all needs them to empty the
  // directory. Errors go to ignored because a destructor must not throw.
  fs::permissions(PathOf(path_), fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(PathOf(path_), ignored);
}

// The old directory is stored before the change, so a relative dir is resolved against it.
ScopedCurrentDir::ScopedCurrentDir(const std::string& dir) : previous_(fs::current_path()) {
  fs::current_path(PathOf(dir));
}

ScopedCurrentDir::~ScopedCurrentDir() {
  std::error_code error;
  fs::current_path(previous_, error);
  // Throwing is no option here, and carrying on would resolve later relative paths in the wrong
  // directory.
  if (error) std::abort();
}

std::string SaveGameDirIn(const std::string& parent) {
  return parent + platform::kPathSeparator + "SAVEGAME" + platform::kPathSeparator;
}

void MakeDirectory(const std::string& path) {
  // Makes one level only, so the parent must exist.
  if (!fs::create_directory(PathOf(path))) throw std::runtime_error("already there: " + path);
}

void ReplaceFile(const std::string& path, const std::string& replacement) {
  // Moving the old file first frees the name; between the two renames nothing stands at path.
  fs::rename(PathOf(path), PathOf(path + ".old"));
  fs::rename(PathOf(replacement), PathOf(path));
}

int RestoreFilesLeftIn(const std::string& dir, const std::string& name) {
  int left = 0;
  for (const auto& entry : fs::directory_iterator(PathOf(dir))) {
    left += StateDirectory::IsRestoreTempOf(Utf8(entry.path().filename()), name) ? 1 : 0;
  }
  return left;
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are handed over before
  // the function returns.
  std::ofstream(PathOf(path), std::ios::binary)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string CopyToLongUtf8Path(const TempDir& dir, const std::string& path) {
  const std::string saves = dir.Path(std::string(80, 'd')) + "/SAVEGAME/";
  fs::create_directories(PathOf(saves));
  const std::string copy = saves + Utf8(u8"\u00C9\u00FC.SAV");
  // Throws when the copy already exists, so one dir serves one call.
  fs::copy_file(PathOf(path), PathOf(copy));
  return copy;
}

std::string ReadFileBytes(const std::string& path) {
  // One read of the whole file: the power loss tests read saved games
  // thousands of times.
  std::ifstream in(PathOf(path), std::ios::binary | std::ios::ate);
  // Opened at the end, tellg gives the length; it gives -1 when the open failed, which becomes 0
  // and yields an empty string.
  std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Cuts the string to what was really read, should the file have shrunk meanwhile.
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

uint64_t DigestOfFileAt(const std::string& path) {
  const std::string bytes = ReadFileBytes(path);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  return HashPages(0, std::span(data, bytes.size()), static_cast<int64_t>(bytes.size()));
}

std::string RowText(const Screen& screen, int row) {
  std::string text = screen.Row(row);
  // For "Ab  " the last non-blank is at 1, so erasing starts at 2. An all-blank row gives npos,
  // and npos + 1 wraps to 0, which empties the text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> ScriptedConsole::MessageRows() const {
  std::vector<std::string> rows;
  for (int row = kFirstMessageRow; row <= Screen::kRows; ++row) {
    // Blank rows are kept as empty strings, so index 0 stays row 22.
    rows.push_back(RowText(console.screen, row));
  }
  return rows;
}

bool ScanAccepted(SaveGame& save_game, LocatedRecords& records) {
  ScanProgress unseen;
  return ScanSaveGame(save_game, records, unseen).result == ScanResult::kAccepted;
}

}  // namespace sgedit::testing
