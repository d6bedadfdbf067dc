// SPDX-License-Identifier: MIT
// A manual check of the Windows console backend: all 256 glyphs in all
// colours, the bytes of every key read, progress during work, and the
// console given back at the end. Esc ends it; P shows three seconds of
// progress (Ctrl-C there must end it as well). The keys read are printed
// after the console is given back.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "console/screen.h"
#include "platform/console_backend.h"

namespace {

std::string Hex(const sgedit::Key& key) {
  std::string text;
  char digits[8];
  for (unsigned char byte : key) {
    std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", byte);
    text += digits;
  }
  return text;
}

void DrawGlyphs(sgedit::Screen& screen) {
  screen.DrawFrame();
  screen.PrintAt(2, 3,
                 "Every code page 437 glyph; colour = row (background) and column (foreground)");
  for (int byte = 0; byte < 256; ++byte) {
    const int row = 4 + byte / 32;
    const int col = 4 + (byte % 32) * 2;
    const sgedit::Colour colour{static_cast<uint8_t>(byte % 16), static_cast<uint8_t>(byte / 32)};
    screen.PrintIn(colour, row, col, std::string(1, static_cast<char>(byte)));
  }
  screen.PrintAt(14, 3, "Keys: Esc ends, P shows progress.");
}

}  // namespace

int main() {
  if (!sgedit::platform::HasInteractiveConsole()) {
    std::fprintf(stderr, "sgedit-console-check: needs a console\n");
    return 1;
  }
  std::vector<std::string> keys;
  bool quit = false;
  try {
    const auto console = sgedit::platform::OpenConsoleBackend();
    sgedit::Screen screen;
    DrawGlyphs(screen);
    try {
      for (;;) {
        console->Render(screen);
        const sgedit::Key key = console->ReadKey();
        keys.push_back(Hex(key));
        screen.ClearMessageRows();
        screen.PrintHighlighted(22, 2, "Last key: " + keys.back());
        if (key == "\x1b") break;
        if (key == "p" || key == "P") {
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
          std::string dots = "Working";
          while (std::chrono::steady_clock::now() < end) {
            dots += '.';
            if (dots.size() > 78) dots = "Working";
            screen.PrintAt(24, 1, dots);
            console->ShowProgress(screen);
          }
          screen.PrintAt(24, 1, std::string(80, ' '));
        }
      }
    } catch (const sgedit::QuitRequested&) {
      quit = true;
    }
    console->Restore();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sgedit-console-check: %s\n", e.what());
    return 1;
  }
  for (const std::string& key : keys) std::printf("key %s\n", key.c_str());
  std::printf("%s\n", quit ? "quit requested" : "ended with Esc");
  return 0;
}
