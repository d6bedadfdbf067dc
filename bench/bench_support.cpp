// SPDX-License-Identifier: MIT

#include "bench_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace sgedit::bench {
namespace {

// Generates saved games on demand, runs the plain read-and-search baseline and turns accumulated
// times into counters. GameFile keeps one map of finished games for the whole process, so callers
// asking for the same game share one file, with whatever they have written to it. The directory
// that holds them is created on the first call and removed at normal process exit.
class BenchDir {
 public:
  BenchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sgedit-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~BenchDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace

const std::string& GameFile(size_t size, testing::Filler filler, std::string_view last_character,
                            bool records_last) {
  static BenchDir dir;
  static std::map<std::tuple<size_t, int, std::string, bool>, std::string> files;
  const auto key =
      std::make_tuple(size, static_cast<int>(filler), std::string(last_character), records_last);
  if (auto found = files.find(key); found != files.end()) return found->second;
  testing::GameOptions options;
  options.size = size;
  options.filler = filler;
  options.parts_last = records_last;
  // The count of files so far keeps names apart when games differ only in last_character or
  // records_last, which the name leaves out.
  const std::string path = dir.path() + "/game-" + std::to_string(size) + "-" +
                           std::to_string(std::get<1>(key)) + "-" + std::to_string(files.size());
  testing::StandardGame game = testing::BuildStandardGame(options);
  if (!last_character.empty()) {
    testing::Character character;
    character.name = last_character;
    testing::PlaceCharacter(game.image, game.layout.use_tag - last_character.size() - 1, character);
  }
  game.image.WriteTo(path);
  // A std::map never moves its elements, so the returned reference stays valid while later games
  // are added.
  return files[key] = path;
}

long long PreadMemmem(const std::string& path, std::string_view needle) {
  constexpr size_t kBlock = 1 << 20;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + path);
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  // Room for the block and the tail of the one before, so that a needle
  // crossing a block boundary is found too.
  const size_t carry = needle.size() - 1;
  // The carried tail sits just below block, so the needle must have 1 to 4097 bytes; pread itself
  // still fills from a page boundary.
  std::unique_ptr<char, Free> buffer(static_cast<char*>(std::aligned_alloc(4096, kBlock + 4096)));
  char* const block = buffer.get() + 4096;
  size_t kept = 0;
  long long offset = 0;
  long long found = -1;
  for (;;) {
    const ssize_t got = pread(fd, block, kBlock, offset);
    if (got <= 0) break;
    const char* start = block - kept;
    const void* hit = memmem(start, kept + got, needle.data(), needle.size());
    if (hit != nullptr) {
      // With a 19-byte needle, 18 bytes are kept: a hit 3 bytes into the second search lies at
      // 1048576 - 18 + 3 = 1048561.
      found = offset - static_cast<long long>(kept) + (static_cast<const char*>(hit) - start);
      break;
    }
    kept = std::min<size_t>(carry, got);
    // As kept is at most got, the source starts at or after block and cannot overlap the target,
    // which ends there.
    std::memcpy(block - kept, block + got - kept, kept);
    offset += got;
  }
  close(fd);
  return found;
}

void AgainstBaseline::Report(benchmark::State& state, size_t bytes_per_iteration) const {
  const double bytes =
      static_cast<double>(bytes_per_iteration) * static_cast<double>(state.iterations());
  state.counters["scan_GB/s"] = bytes / work_seconds_ / 1e9;
  state.counters["baseline_GB/s"] = bytes / baseline_seconds_ / 1e9;
  // This divides times, not speeds: 2 s of work beside 4 s of baseline gives 0.5, so below 1 the
  // work was faster.
  state.counters["scan/baseline"] = work_seconds_ / baseline_seconds_;
}

}  // namespace sgedit::bench
