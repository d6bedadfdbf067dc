// sgedit: the command line, the terminal checks, and the editor's run.
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "console/console.h"
#include "console/keyboard.h"
#include "console/terminal.h"
#include "platform/file_system.h"
#include "savegame/state_store.h"
#include "shell/app.h"
#include "shell/check_command.h"

namespace {

constexpr char kUsage[] = "usage: sgedit [--help | --version]";

void PrintHelp() {
  std::printf(
      "%s\n"
      "\n"
      "A full-screen editor for the saved games in the SAVEGAME directory of\n"
      "the current directory. It runs in a terminal of at least 80x25 and takes\n"
      "no arguments: start it in the directory that holds SAVEGAME.\n"
      "\n"
      "Keys: the cursor keys, PgUp/PgDn, Home/End, Enter, Backspace and Esc.\n"
      "Ctrl-C ends the program at any time.\n"
      "\n"
      "  --help     show this text and exit\n"
      "  --version  show the version and exit\n",
      kUsage);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
    const auto check = sgedit::ParseCheckArguments({argv + 2, argv + argc});
    if (!check.error.empty()) {
      std::fprintf(stderr, "sgedit: %s\nusage: sgedit --check FILE... [--json]\n",
                   check.error.c_str());
      return 2;
    }
    const sgedit::StateStore state(sgedit::platform::StateDirectory());
    return sgedit::RunCheck(check.files, check.json, std::cout, state);
  }
  if (argc > 1) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
      PrintHelp();
      return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
      std::printf("sgedit %s\n", SGEDIT_VERSION);
      return 0;
    }
    std::fprintf(stderr, "%s\n", kUsage);
    return 2;
  }

  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "sgedit: needs a terminal on standard input and output\n");
    return 1;
  }

  std::setlocale(LC_ALL, "");
  sgedit::InstallSignalHandlers();

  std::string error;
  try {
    // The session lives only inside this block, so the terminal is given
    // back before any message is printed.
    sgedit::TerminalSession session;
    sgedit::Console console(session, &session);
    sgedit::StateStore state(sgedit::platform::StateDirectory());
    sgedit::App app(console, state);
    app.Run();
    // Run leaves the model cleared; showing it matters on terminals without
    // an alternate screen, where the last picture would otherwise stay.
    session.Render(console.screen);
  } catch (const sgedit::QuitRequested&) {
    return 0;
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unexpected error";
  }
  if (!error.empty()) {
    std::fprintf(stderr, "sgedit: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
