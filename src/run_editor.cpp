// SPDX-License-Identifier: MIT

#include "run_editor.h"

#include <clocale>
#include <exception>
#include <iostream>

#include "console/console.h"
#include "platform/console_backend.h"
#include "platform/file_system.h"
#include "shell/app.h"
#include "store/state_directory.h"

namespace sgedit {

int RunEditor(FileIo& io, const SaveGamePlace& games) {
  if (!platform::HasInteractiveConsole()) {
    std::cerr << "sgedit: needs a terminal on standard input and output\n";
    return 1;
  }
  std::setlocale(LC_ALL, "");
  try {
    // The backend lives only inside this block, so the console is given back
    // before any message is printed.
    const auto backend = platform::OpenConsoleBackend();
    Console console(*backend, backend.get());
    StateDirectory state(platform::StateDirectory());
    App app(console, state, games, io);
    app.Run();
    // Run leaves the model cleared; showing it matters on terminals without
    // an alternate screen, where the last picture would otherwise stay.
    backend->Render(console.screen);
  } catch (const std::exception& e) {
    std::cerr << "sgedit: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

}  // namespace sgedit
