// SPDX-License-Identifier: MIT
// sgedit: the command line, then the editor on the platform's console.
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/program_entry.h"
#include "run_editor.h"
#include "sgedit_version.h"
#include "shell/backup_commands.h"
#include "shell/check_command.h"
#include "shell/command_line.h"
#include "shell/history_commands.h"
#include "shell/savegame_dir.h"
#include "standard_streams.h"
#include "store/state_directory.h"

namespace {

constexpr char kUsage[] =
    "usage: sgedit [DIR | --help | --version | --check FILE... [--json] |\n"
    "               --backups FILE | --restore FILE [BACKUP] |\n"
    "               --history FILE [--json] | --undo FILE]";

void PrintHelp() {
  std::cout << kUsage
            << "\n"
               "\n"
               "A full-screen editor for the saved games in the SAVEGAME directory of DIR,\n"
               "the game's directory (or of the current directory when no DIR is given; DIR\n"
               "may also be that SAVEGAME directory itself), in a terminal of at least 80x25.\n"
               "A DIR that is not there, or that holds no SAVEGAME directory and is none, is\n"
               "refused with exit status 2. Pick a saved game from the list; its menu offers\n"
               "  Show Map        make the whole map visible\n"
               "  Edit Cities     the building levels, training and followers of each\n"
               "                  faith's city\n"
               "  Edit Resources  the player's ale, fame, gold and crystals\n"
               "  Edit Unit       a character's faith, class, experience and hit points\n"
               "  Edit Artifacts  exchange an artifact a character holds for another\n"
               "  Edit New File   pick another saved game\n"
               "\n"
               "A saved game is changed only in place, by exactly the bytes the screen\n"
               "shows (Edit Cities also writes each city's fourth building level, which no\n"
               "screen shows, as a copy of its thieves' guild level), and only after a Y to\n"
               "the screen's save question; Esc leaves a screen without saving. The keys are\n"
               "the cursor keys, PgUp and PgDn, Enter, Backspace, Esc and the letters a\n"
               "screen names. Esc at the list, Exit, or any letter, digit or the space bar\n"
               "at the menu ends the program; Ctrl-C ends it at any time.\n"
               "\n"
               "One sgedit at a time changes a saved game. Each change is journalled, so that\n"
               "one cut short is undone the next time the file is opened, when the file is\n"
               "still exactly as the change left it (a journal that no longer fits is kept\n"
               "aside, never applied). Before the first change after each open, the whole\n"
               "file is copied to $XDG_STATE_HOME/sgedit/backups/ (by default\n"
               "~/.local/state/sgedit/backups/), unless the newest copy holds the same bytes;\n"
               "the newest 20 copies of each saved game are kept. That directory and its\n"
               "parts must be yours alone, or nothing is written.\n"
               "\n"
               "  --check FILE... [--json]\n"
               "             check saved games without changing them (opened read-only):\n"
               "             the program's version, then whether the editor would accept\n"
               "             each one and, if not, why and where; for an accepted one the\n"
               "             offsets of its tags, city records and building records, where\n"
               "             Edit Resources finds the player's name and counters and how,\n"
               "             and whether an unfinished change waits in the journal. --json\n"
               "             prints one JSON document. Exit status 0 when every file is\n"
               "             accepted, 1 when one is rejected or cannot be read (or the\n"
               "             report cannot be written), 2 for a usage error.\n"
               "  --backups FILE\n"
               "             list the backups of the saved game FILE, newest first, with the\n"
               "             time each was taken, its size and whether it holds the same\n"
               "             bytes as FILE now\n"
               "  --restore FILE [BACKUP]\n"
               "             put a backup of FILE back (the newest, or the one named as\n"
               "             --backups lists it), after backing FILE up as it is; refused\n"
               "             while another sgedit changes FILE or a change cut short waits\n"
               "  --history FILE [--json]\n"
               "             list the changes made to FILE, newest first: when, the screen\n"
               "             and what it changed, and whether FILE holds that state now\n"
               "  --undo FILE\n"
               "             take back the newest change FILE still holds (run again, the\n"
               "             one before it); refused when FILE changed since\n"
               "  --help     show this text and exit\n"
               "  --version  show the version and exit\n";
}

// Runs what the command line asks for; gives the exit status.
int RunCommandLine(const std::vector<std::string>& argument_list) {
  const std::span<const std::string> arguments(argument_list);
  // --check takes the rest of the command line: its files and --json.
  if (!arguments.empty() && arguments.front() == "--check") {
    const auto check = sgedit::ParseCheckArguments(arguments.subspan(1));
    if (!check.error.empty()) {
      std::cerr << "sgedit: " << check.error << "\n" << kUsage << "\n";
      return 2;
    }
    const sgedit::StateDirectory state(sgedit::platform::StateDirectory());
    return sgedit::RunCheck(check.files, check.json, std::cout, state);
  }
  // --history and --undo name one saved game, --history perhaps --json.
  if (!arguments.empty() && (arguments.front() == "--history" || arguments.front() == "--undo")) {
    const bool history = arguments.front() == "--history";
    const bool json = history && arguments.size() == 3 && arguments[2] == "--json";
    if (arguments.size() < 2 || arguments.size() > (json ? 3u : 2u)) {
      std::cerr << "sgedit: " << arguments.front() << " needs "
                << (history ? "one FILE, and perhaps --json after it" : "one FILE") << "\n"
                << kUsage << "\n";
      return 2;
    }
    const sgedit::StateDirectory state(sgedit::platform::StateDirectory());
    sgedit::FileIo& io = sgedit::SystemFileIo();
    if (history) {
      return sgedit::HistoryCommand(io, state, arguments[1], json, std::cout, std::cerr);
    }
    return sgedit::UndoCommand(io, state, arguments[1], std::cout, std::cerr);
  }
  // --backups and --restore name one saved game, --restore perhaps a backup.
  if (!arguments.empty() &&
      (arguments.front() == "--backups" || arguments.front() == "--restore")) {
    const bool restore = arguments.front() == "--restore";
    const size_t most = restore ? 3 : 2;
    if (arguments.size() < 2 || arguments.size() > most) {
      std::cerr << "sgedit: " << arguments.front() << " needs "
                << (restore ? "FILE and at most one BACKUP" : "one FILE") << "\n"
                << kUsage << "\n";
      return 2;
    }
    const sgedit::StateDirectory state(sgedit::platform::StateDirectory());
    sgedit::FileIo& io = sgedit::SystemFileIo();
    if (!restore) return sgedit::ListBackupsCommand(io, state, arguments[1], std::cout, std::cerr);
    return sgedit::RestoreCommand(io, state, arguments[1],
                                  arguments.size() == 3 ? arguments[2] : "", std::cout, std::cerr);
  }
  const sgedit::CommandLine command_line = sgedit::ParseCommandLine(arguments);
  if (!command_line.error.empty()) {
    std::cerr << "sgedit: " << command_line.error << "\n" << kUsage << "\n";
    return 2;
  }
  switch (command_line.action) {
    case sgedit::Action::kHelp:
      PrintHelp();
      return 0;
    case sgedit::Action::kVersion:
      std::cout << "sgedit " << sgedit::kProgramVersion << "\n";
      return 0;
    case sgedit::Action::kEdit:
      break;
  }
  sgedit::FileIo& io = sgedit::SystemFileIo();
  sgedit::SaveGamePlace games(io.CurrentDirectory());
  if (command_line.dir) {
    if (const auto refusal = sgedit::FindSaveGamePlace(io, *command_line.dir, games)) {
      std::cerr << "sgedit: " << sgedit::QuotedArgument(*command_line.dir) << " " << *refusal
                << "\n";
      return 2;
    }
  }
  return sgedit::RunEditor(io, games);
}

}  // namespace

int sgedit::ProgramMain(const std::vector<std::string>& arguments) {
  sgedit::StandardStreams streams;
  return streams.Close(RunCommandLine(arguments));
}
