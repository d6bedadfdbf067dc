// SPDX-License-Identifier: MIT
// The whole editor as a user feels it: build/sgedit on an 80x25
// pseudo-terminal, opening a generated saved game (Enter in the picker until
// the main menu is drawn, and until the digest worked out behind the menu is
// done) and searching its unit area for a character that stands at its very
// end and for one that is not there. Each timing alternates with
// `cat FILE > /dev/null` of the same file and with the floor of reading it,
// one pread of 1 MiB after another into one buffer, in the same run, so that
// the ratio of the medians compares them under the same page cache and load.
// The editor, cat and the floor's thread run on the same cores (the first two
// this process may use, unless --cores names them), as on a machine with that
// many; the bench's own reading of the terminal runs elsewhere.
//
//   sgedit-process-bench SGEDIT WORK_DIR [--runs N] [--sizes MiB,...] [--cores N,N,...]
//
// The games are written one at a time to WORK_DIR/SAVEGAME and removed
// afterwards, as is WORK_DIR when it was created here.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "pty_session.h"
#include "testing/savegame_builder.h"

extern char** environ;

namespace sgedit::bench {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr std::string_view kPresentName = "Elowen Brightwater";
constexpr std::string_view kAbsentName = "Gwendolyn Ashgrove";
// What each step waits for: texts that the screen before it does not show.
constexpr std::string_view kPickerShown = "hilite file";
constexpr std::string_view kMenuShown = "make selection";
constexpr std::string_view kNamePromptShown = "Enter character name";
constexpr std::string_view kUnitScreenShown = "Character Class:";
constexpr std::string_view kNotFoundShown = "Could not find character.";
// Keys as an xterm in keypad mode sends them.
constexpr std::string_view kEnter = "\r";
constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kDown = "\x1bOB";
constexpr milliseconds kQuiet(60);
constexpr milliseconds kPatience(120000);

struct Options {
  std::string sgedit;
  fs::path work_dir;
  int runs = 7;
  std::vector<size_t> sizes_mib = {256, 1024};
  std::vector<int> cores;  // empty: the first two this process may use
};

// While it lives, this thread runs on the given cores alone; what it starts
// meanwhile inherits them.
class ScopedCores {
 public:
  explicit ScopedCores(const std::vector<int>& cores) {
    if (sched_getaffinity(0, sizeof(previous_), &previous_) != 0) {
      throw std::runtime_error("cannot read the cores this process may use");
    }
    cpu_set_t wanted;
    CPU_ZERO(&wanted);
    for (int core : cores) CPU_SET(core, &wanted);
    if (sched_setaffinity(0, sizeof(wanted), &wanted) != 0) {
      throw std::runtime_error("cannot pin to the cores asked for");
    }
  }
  ~ScopedCores() { sched_setaffinity(0, sizeof(previous_), &previous_); }
  ScopedCores(const ScopedCores&) = delete;
  ScopedCores& operator=(const ScopedCores&) = delete;

 private:
  cpu_set_t previous_;
};

std::vector<int> FirstCores(size_t count) {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0) return {};
  std::vector<int> cores;
  for (int core = 0; core < CPU_SETSIZE && cores.size() < count; ++core) {
    if (CPU_ISSET(core, &allowed)) cores.push_back(core);
  }
  return cores;
}

std::string CoreList(const std::vector<int>& cores) {
  std::string list;
  for (int core : cores) list += (list.empty() ? "" : ",") + std::to_string(core);
  return list;
}

struct Game {
  size_t size_mib = 0;
  bool filler_first = false;
  std::string Name() const {
    return std::to_string(size_mib) + " MiB, " +
           (filler_first ? "filler before the records" : "records first");
  }
};

// One measured step of a game: the editor's times and the cat times beside them.
struct Series {
  std::string what;
  std::vector<double> sgedit_ms;
  std::vector<double> cat_ms;
  std::vector<double> pread_ms;
};

struct GameResult {
  Game game;
  std::vector<Series> series;
  long peak_kib = -1;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The floor of reading the file: one thread, 1 MiB at a time into one
// page-aligned buffer.
double TimePread(const fs::path& file) {
  constexpr size_t kBlock = 1 << 20;
  const auto start = Clock::now();
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) throw std::runtime_error("cannot open " + file.string());
  std::vector<char> buffer(kBlock + 4096);
  char* const block = buffer.data() + (4096 - reinterpret_cast<uintptr_t>(buffer.data()) % 4096);
  for (off_t offset = 0;;) {
    const ssize_t got = pread(fd, block, kBlock, offset);
    if (got <= 0) break;
    offset += got;
  }
  close(fd);
  return Ms(Clock::now() - start);
}

double TimeCat(const fs::path& file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string cat = "cat";
  std::string path = file.string();
  char* argv[] = {cat.data(), path.data(), nullptr};
  const auto start = Clock::now();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, "cat", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (failed != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    throw std::runtime_error("cat " + path + " failed");
  }
  return Ms(Clock::now() - start);
}

void CheckFreeSpace(const fs::path& dir, size_t bytes) {
  struct statvfs info = {};
  if (statvfs(dir.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + dir.string());
  const double free_bytes = static_cast<double>(info.f_bavail) * static_cast<double>(info.f_frsize);
  // The game and room to spare for everyone else.
  if (free_bytes < static_cast<double>(bytes) + (1ull << 30)) {
    throw std::runtime_error("not enough free space in " + dir.string() + " for a " +
                             std::to_string(bytes >> 20) + " MiB game");
  }
}

// The game on disk and flushed, so that no write-back runs during the timings.
void WriteGame(const Game& game, const fs::path& file) {
  testing::GameOptions options;
  options.size = game.size_mib << 20;
  options.filler = testing::Filler::kRandom;
  options.parts_last = game.filler_first;
  testing::StandardGame built = testing::BuildStandardGame(options);
  testing::Character last;
  last.name = kPresentName;
  testing::PlaceCharacter(built.image, built.layout.use_tag - kPresentName.size() - 1, last);
  built.image.WriteTo(file.string());
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0 || fsync(fd) != 0) throw std::runtime_error("cannot flush " + file.string());
  close(fd);
}

// Enter in the picker: the times until the menu is shown and until the
// editor is back on one thread, the digest that its first commit needs worked
// out. Nothing else is timed before then, so that cat never runs beside it.
struct OpenTimes {
  double menu_ms = 0;
  double digest_ms = 0;
};
OpenTimes TimeOpen(PtySession& session) {
  session.Settle(kQuiet);
  const auto start = Clock::now();
  session.Send(kEnter);
  const auto menu = session.WaitFor(kMenuShown, kPatience);
  return {Ms(menu - start), Ms(session.WaitForOneThread(kPatience) - start)};
}

// Times Enter from a settled screen until the text is shown.
double TimeEnter(PtySession& session, std::string_view shown) {
  session.Settle(kQuiet);
  const auto start = Clock::now();
  session.Send(kEnter);
  return Ms(session.WaitFor(shown, kPatience) - start);
}

// From the main menu, with "Edit Unit" highlighted: the time from Enter on
// the name until the answer, and back to the menu.
double TimeSearch(PtySession& session, std::string_view name, bool present) {
  session.Send(kEnter);
  session.WaitFor(kNamePromptShown, kPatience);
  session.Send(name);
  const double ms = TimeEnter(session, present ? kUnitScreenShown : kNotFoundShown);
  // Esc leaves the unit screen without a change; a key ends the message.
  session.Send(present ? kEsc : " ");
  session.WaitFor(kMenuShown, kPatience);
  return ms;
}

// One timing of each: cat, the pread floor, then the editor's step.
template <typename Step>
void TimeBeside(const Options& options, const fs::path& file, Series& series, Step step) {
  {
    ScopedCores pinned(options.cores);
    series.cat_ms.push_back(TimeCat(file));
    series.pread_ms.push_back(TimePread(file));
  }
  series.sgedit_ms.push_back(step());
}

GameResult Measure(const Options& options, const Game& game) {
  const fs::path file = options.work_dir / "SAVEGAME" / "GAME.SAV";
  GameResult result{game,
                    {{"open -> menu", {}, {}, {}},
                     {"open -> digest done", {}, {}, {}},
                     {"search, name at the end", {}, {}, {}},
                     {"search, name absent", {}, {}, {}}},
                    -1};
  std::cerr << "writing " << game.Name() << " ...\n";
  WriteGame(game, file);
  TimeCat(file);  // the page cache warm before the first timing
  {
    const std::vector<std::string> env = {"TERM=xterm", "LANG=C.UTF-8",
                                          "HOME=" + options.work_dir.string(),
                                          "PATH=" + std::string(std::getenv("PATH"))};
    std::optional<PtySession> started;
    {
      ScopedCores pinned(options.cores);
      started.emplace(std::vector<std::string>{options.sgedit}, options.work_dir.string(), env);
    }
    PtySession& session = *started;
    session.WaitFor(kPickerShown, kPatience);
    for (int run = 0; run < options.runs; ++run) {
      std::cerr << "  run " << run + 1 << "/" << options.runs << "\n";
      Series& open = result.series[0];
      Series& digest = result.series[1];
      Series& present = result.series[2];
      Series& absent = result.series[3];
      OpenTimes times;
      TimeBeside(options, file, open, [&] {
        times = TimeOpen(session);
        return times.menu_ms;
      });
      digest.cat_ms.push_back(open.cat_ms.back());
      digest.pread_ms.push_back(open.pread_ms.back());
      digest.sgedit_ms.push_back(times.digest_ms);
      for (int i = 0; i < 3; ++i) session.Send(kDown);  // to "Edit Unit"
      session.Settle(kQuiet);
      TimeBeside(options, file, present, [&] { return TimeSearch(session, kPresentName, true); });
      TimeBeside(options, file, absent, [&] { return TimeSearch(session, kAbsentName, false); });
      session.Send(kEsc);  // back to the picker, which opens the game afresh
      session.WaitFor(kPickerShown, kPatience);
    }
    result.peak_kib = session.PeakMemoryKiB();
    session.Send(kEsc);
    if (!session.WaitForExit(milliseconds(5000))) throw std::runtime_error("sgedit did not end");
  }
  fs::remove(file);
  return result;
}

void PrintTable(const std::vector<GameResult>& results, const Options& options) {
  std::printf(
      "\nsgedit, cat and the pread floor pinned to core%s %s (of %ld); medians of %d runs, each "
      "beside `cat FILE > /dev/null` and one thread's pread of the file in 1 MiB blocks\n\n",
      options.cores.size() == 1 ? "" : "s", CoreList(options.cores).c_str(),
      sysconf(_SC_NPROCESSORS_ONLN), options.runs);
  std::printf(
      "| game | measured | sgedit ms | sgedit min-max | cat ms | pread ms | ratio to cat | "
      "ratio to pread | VmHWM |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|\n");
  for (const GameResult& result : results) {
    for (const Series& series : result.series) {
      const double sgedit = Median(series.sgedit_ms);
      const double cat = Median(series.cat_ms);
      const double pread = Median(series.pread_ms);
      const auto [low, high] =
          std::minmax_element(series.sgedit_ms.begin(), series.sgedit_ms.end());
      std::printf("| %s | %s | %.1f | %.1f-%.1f | %.1f | %.1f | %.2fx | %.2fx | %.1f MiB |\n",
                  result.game.Name().c_str(), series.what.c_str(), sgedit, *low, *high, cat, pread,
                  sgedit / cat, sgedit / pread, result.peak_kib / 1024.0);
    }
  }
}

Options ParseArguments(int argc, char** argv) {
  if (argc < 3) {
    throw std::runtime_error(
        "usage: sgedit-process-bench SGEDIT WORK_DIR [--runs N] [--sizes MiB,...] "
        "[--cores N,...]");
  }
  Options options;
  options.sgedit = fs::absolute(argv[1]).string();
  options.work_dir = fs::absolute(argv[2]);
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--runs") {
      options.runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (flag == "--cores") {
      std::stringstream list(argv[i + 1]);
      for (std::string core; std::getline(list, core, ',');)
        options.cores.push_back(std::stoi(core));
    } else if (flag == "--sizes") {
      options.sizes_mib.clear();
      std::stringstream list(argv[i + 1]);
      for (std::string size; std::getline(list, size, ',');) {
        options.sizes_mib.push_back(std::stoul(size));
      }
    } else {
      throw std::runtime_error("unknown option " + flag);
    }
  }
  if (options.cores.empty()) options.cores = FirstCores(2);
  if (options.cores.empty()) throw std::runtime_error("no core to run on");
  return options;
}

int Run(int argc, char** argv) {
  const Options options = ParseArguments(argc, argv);
  const bool created = !fs::exists(options.work_dir);
  fs::create_directories(options.work_dir / "SAVEGAME");
  std::vector<GameResult> results;
  try {
    for (size_t size : options.sizes_mib) {
      for (bool filler_first : {false, true}) {
        CheckFreeSpace(options.work_dir, size << 20);
        results.push_back(Measure(options, {size, filler_first}));
      }
    }
  } catch (...) {
    fs::remove_all(options.work_dir / "SAVEGAME");
    throw;
  }
  fs::remove_all(options.work_dir / "SAVEGAME");
  if (created) fs::remove(options.work_dir);
  PrintTable(results, options);
  return 0;
}

}  // namespace
}  // namespace sgedit::bench

int main(int argc, char** argv) {
  try {
    return sgedit::bench::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "sgedit-process-bench: " << e.what() << "\n";
    return 1;
  }
}
