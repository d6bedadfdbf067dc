// SPDX-License-Identifier: MIT
// The Windows console behind the editor. The console is itself a grid of
// characters with PC colour attributes, so the cell model is copied into a
// screen buffer of sgedit's own and keys are read as console input events
// carrying their PC scan codes. Where the console takes virtual-terminal
// text, the cells are written as such text with every colour named: some
// consoles (Wine's) show light grey cells in the terminal's own default
// colours, whatever their background.
#include "platform/console_backend.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/size_notice.h"
#include "platform/key_assembler.h"
#include "platform/key_decoder.h"
#include "platform/windows/console_keys.h"
#include "platform/windows/vt_drawing.h"
#include "platform/windows/wide_text.h"

namespace sgedit::platform {
namespace {

constexpr int kCellCount = Screen::kRows * Screen::kColumns;
constexpr SHORT kRows = Screen::kRows;
constexpr SHORT kColumns = Screen::kColumns;
// How often the size of a console too small is looked at.
constexpr DWORD kSizePollMs = 100;
// How long the rest of an escape sequence may take. A console that parses a
// terminal's input (Wine's) reports a sequence split by a slow line as Esc
// and characters; a real console never splits one.
constexpr auto kEscapeWait = std::chrono::milliseconds(50);
// The attributes of what is written as virtual-terminal text (its own
// sequences name the colours shown). Wine takes a row's last blanks of
// attribute 7 for empty and erases the terminal's line from there instead of
// drawing them, which would wipe the cells to their right.
constexpr WORD kVtTextAttributes = 0;

// ---------------------------------------------------------------------------
// What the console control handler and the crash handlers need. Windows runs
// the control handler on a thread of its own.

std::atomic<bool> quit_requested{false};
// Set with quit_requested, so that a wait for keys wakes up.
HANDLE wake_event = nullptr;
std::atomic<bool> backend_open{false};

// What gives the console back after a crash: the user's screen buffer and
// the input mode found at start.
std::atomic<bool> restore_armed{false};
HANDLE restore_output = nullptr;
HANDLE restore_input = nullptr;
DWORD restore_input_mode = 0;
CONSOLE_CURSOR_INFO restore_cursor = {25, TRUE};

void GiveConsoleBack() {
  if (!restore_armed.exchange(false)) return;
  SetConsoleActiveScreenBuffer(restore_output);
  // The user's cursor set again: Wine's console shows it on the terminal only
  // when it is set on the active screen, not when that screen comes back.
  SetConsoleCursorInfo(restore_output, &restore_cursor);
  // Quick edit, which sgedit turns off, is only set again together with
  // this flag.
  SetConsoleMode(restore_input, restore_input_mode | ENABLE_EXTENDED_FLAGS);
}

BOOL WINAPI OnControl(DWORD type) {
  quit_requested = true;
  SetEvent(wake_event);
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) return TRUE;
  // The console is closing (or the user logging off): Windows ends the
  // process as soon as this returns, so it waits here while the editor ends
  // as Exit does, a commit finished first. Windows allows a few seconds.
  Sleep(INFINITE);
  return TRUE;
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  GiveConsoleBack();
  return EXCEPTION_CONTINUE_SEARCH;
}

// abort() and std::terminate end the program without an exception Windows
// would see.
void OnAbort(int signal_number) {
  GiveConsoleBack();
  std::signal(signal_number, SIG_DFL);
  std::raise(signal_number);
}

void InstallHandlersOnce() {
  static const bool installed = [] {
    wake_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (wake_event == nullptr) {
      throw std::runtime_error("cannot create an event: " + windows::SystemMessage(GetLastError()));
    }
    SetUnhandledExceptionFilter(OnCrash);
    std::signal(SIGABRT, OnAbort);
    return true;
  }();
  (void)installed;
}

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + windows::SystemMessage(GetLastError()));
}

// ---------------------------------------------------------------------------

class WindowsConsole : public ConsoleBackend {
 public:
  WindowsConsole();
  ~WindowsConsole() override { Restore(); }
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  Key ReadKey() override;
  void DiscardTypedKeys() override;
  void Render(const Screen& screen) override;
  void ShowProgress(const Screen& screen) override;
  void Restore() override;

 private:
  // Hands the console's waiting events on (keys to typed_, size changes to
  // the screen); false when there were none.
  bool ReadEvents();
  // Makes the window at least 80x25 where the console allows it; returns
  // whether the window changed since the last call.
  bool FitWindow();
  // Switches the screen buffer to virtual-terminal text where the console
  // takes it; returns whether it does.
  bool EnableVtText();
  void Draw();
  void DrawCells();
  void DrawVtText();
  void RepaintAll();
  void ShowSizeRequest();
  void Fill(COORD size);

  HANDLE input_ = nullptr;
  HANDLE original_output_ = nullptr;
  HANDLE buffer_ = nullptr;
  DWORD saved_input_mode_ = 0;
  bool active_ = false;
  bool vt_text_ = false;

  SMALL_RECT window_ = {};
  bool too_small_ = false;

  // The model as console cells, and what the console shows.
  std::array<CHAR_INFO, kCellCount> model_{};
  std::array<CHAR_INFO, kCellCount> shown_{};
  bool have_model_ = false;
  bool shown_valid_ = false;

  // The keys typed and not yet read, in order. Long work reads no events, so
  // what is typed meanwhile waits in the console.
  KeyAssembler typed_{KeyDecoder(), kEscapeWait};
  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point last_progress_;
};

WindowsConsole::WindowsConsole() {
  if (backend_open.exchange(true)) throw std::logic_error("the console is already taken over");
  try {
    InstallHandlersOnce();
    input_ = GetStdHandle(STD_INPUT_HANDLE);
    original_output_ = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!GetConsoleMode(input_, &saved_input_mode_)) Fail("standard input is not a console");
    buffer_ =
        CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (buffer_ == INVALID_HANDLE_VALUE) Fail("cannot create a console screen buffer");
  } catch (...) {
    backend_open = false;
    throw;
  }
  restore_output = original_output_;
  restore_input = input_;
  restore_input_mode = saved_input_mode_;
  GetConsoleCursorInfo(original_output_, &restore_cursor);
  restore_armed = true;
  active_ = true;

  // Processed input: Ctrl-C goes to the control handler. Window input: size
  // changes arrive as events. No quick edit: a click must not freeze the
  // program in the middle of its output.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleCtrlHandler(OnControl, TRUE);
  if (!SetConsoleActiveScreenBuffer(buffer_)) {
    const DWORD error = GetLastError();
    Restore();
    throw std::runtime_error("cannot show a screen of sgedit's own: " +
                             windows::SystemMessage(error));
  }
  const CONSOLE_CURSOR_INFO hidden = {1, FALSE};
  SetConsoleCursorInfo(buffer_, &hidden);
  vt_text_ = EnableVtText();
  FitWindow();
  RepaintAll();
}

void WindowsConsole::Restore() {
  if (!active_) return;
  active_ = false;
  GiveConsoleBack();
  // Whatever was typed and not read (the rest of a paste) is dropped instead
  // of reaching the command line.
  FlushConsoleInputBuffer(input_);
  SetConsoleCtrlHandler(OnControl, FALSE);
  CloseHandle(buffer_);
  buffer_ = nullptr;
  backend_open = false;
}

bool WindowsConsole::FitWindow() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(buffer_, &info)) return false;
  if (info.dwSize.X < kColumns || info.dwSize.Y < kRows) {
    const COORD size = {std::max(info.dwSize.X, kColumns), std::max(info.dwSize.Y, kRows)};
    SetConsoleScreenBufferSize(buffer_, size);
  }
  const auto width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  const auto height = static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1);
  if (width < kColumns || height < kRows) {
    // Grows the window as far as the screen lets it.
    const SMALL_RECT wanted = {0, 0, static_cast<SHORT>(std::max(width, kColumns) - 1),
                               static_cast<SHORT>(std::max(height, kRows) - 1)};
    SetConsoleWindowInfo(buffer_, TRUE, &wanted);
    GetConsoleScreenBufferInfo(buffer_, &info);
  }
  // Wine accepts any window size but shows no more than its terminal has,
  // which is what it reports as the largest window.
  SMALL_RECT window = info.srWindow;
  const COORD largest = GetLargestConsoleWindowSize(buffer_);
  if (largest.X > 0 && window.Right - window.Left + 1 > largest.X) {
    window.Right = static_cast<SHORT>(window.Left + largest.X - 1);
  }
  if (largest.Y > 0 && window.Bottom - window.Top + 1 > largest.Y) {
    window.Bottom = static_cast<SHORT>(window.Top + largest.Y - 1);
  }
  const bool changed = window.Left != window_.Left || window.Top != window_.Top ||
                       window.Right != window_.Right || window.Bottom != window_.Bottom;
  window_ = window;
  too_small_ = window.Right - window.Left + 1 < kColumns ||
               window.Bottom - window.Top + 1 < kRows || info.dwSize.X < kColumns ||
               info.dwSize.Y < kRows;
  return changed;
}

void WindowsConsole::Fill(COORD size) {
  DWORD written = 0;
  const DWORD count = static_cast<DWORD>(size.X) * static_cast<DWORD>(size.Y);
  FillConsoleOutputCharacterW(buffer_, L' ', count, {0, 0}, &written);
  FillConsoleOutputAttribute(buffer_, 7, count, {0, 0}, &written);
}

void WindowsConsole::ShowSizeRequest() {
  const int columns = window_.Right - window_.Left + 1;
  const int rows = window_.Bottom - window_.Top + 1;
  for (const NoticeLine& notice : SizeNotice("console", columns, rows)) {
    const std::wstring line(notice.text.begin(), notice.text.end());  // ASCII
    const COORD at = {static_cast<SHORT>(window_.Left + notice.column),
                      static_cast<SHORT>(window_.Top + notice.row)};
    DWORD written = 0;
    WriteConsoleOutputCharacterW(buffer_, line.data(), static_cast<DWORD>(line.size()), at,
                                 &written);
  }
}

void WindowsConsole::RepaintAll() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(buffer_, &info)) Fill(info.dwSize);
  shown_valid_ = false;
  if (too_small_) {
    ShowSizeRequest();
  } else if (have_model_) {
    Draw();
  }
}

bool WindowsConsole::EnableVtText() {
  DWORD mode = 0;
  if (!GetConsoleMode(buffer_, &mode)) return false;
  // No wrap at the end of a row: a glyph in the last cell of row 25 must not
  // scroll the screen.
  mode =
      (mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) & ~static_cast<DWORD>(ENABLE_WRAP_AT_EOL_OUTPUT);
  if (!SetConsoleMode(buffer_, mode)) return false;
  SetConsoleTextAttribute(buffer_, kVtTextAttributes);
  return true;
}

void WindowsConsole::Draw() {
  if (too_small_) return;
  if (vt_text_) {
    DrawVtText();
  } else {
    DrawCells();
  }
  shown_ = model_;
  shown_valid_ = true;
}

void WindowsConsole::DrawCells() {
  const COORD model_size = {kColumns, kRows};
  for (SHORT row = 0; row < kRows; ++row) {
    const CHAR_INFO* model_row = &model_[static_cast<size_t>(row) * kColumns];
    const CHAR_INFO* shown_row = &shown_[static_cast<size_t>(row) * kColumns];
    const auto same = [](const CHAR_INFO& a, const CHAR_INFO& b) {
      return a.Char.UnicodeChar == b.Char.UnicodeChar && a.Attributes == b.Attributes;
    };
    // Only the span from the first to the last changed cell of a row.
    SHORT first = 0;
    SHORT last = kColumns - 1;
    if (shown_valid_) {
      while (first < kColumns && same(model_row[first], shown_row[first])) ++first;
      if (first == kColumns) continue;
      while (same(model_row[last], shown_row[last])) --last;
    }
    SMALL_RECT region = {first, row, last, row};
    WriteConsoleOutputW(buffer_, model_.data(), model_size, {first, row}, &region);
  }
}

void WindowsConsole::DrawVtText() {
  const std::span<const CHAR_INFO> shown =
      shown_valid_ ? std::span<const CHAR_INFO>(shown_) : std::span<const CHAR_INFO>();
  const std::vector<windows::VtPiece> pieces = windows::VtPieces(model_, shown, kColumns, kColumns);
  if (pieces.empty()) return;
  // Wine hands the text to the terminal as it is, but also stores each of its
  // characters, escapes too, in a cell of its buffer from the cursor on; a
  // piece keeps that inside its row (no wrap, no scroll), and its own cursor
  // move puts its glyphs in place.
  const auto write = [this](const windows::VtPiece& piece) {
    SetConsoleCursorPosition(buffer_, piece.at);
    DWORD written = 0;
    WriteConsoleW(buffer_, piece.text.data(), static_cast<DWORD>(piece.text.size()), &written,
                  nullptr);
  };
  for (const windows::VtPiece& piece : pieces) write(piece);
  write(windows::VtOwnColours(pieces.back().at.Y));
}

void WindowsConsole::Render(const Screen& screen) {
  if (!active_) return;
  for (int index = 0; index < kCellCount; ++index) {
    const Cell& cell = screen.At(index / kColumns + 1, index % kColumns + 1);
    CHAR_INFO& console_cell = model_[static_cast<size_t>(index)];
    // Every glyph of code page 437 lies in the Basic Multilingual Plane.
    console_cell.Char.UnicodeChar = static_cast<wchar_t>(Cp437ToUnicode(cell.glyph));
    // The PC attribute byte is the console's: blue, green, red, bright.
    console_cell.Attributes =
        static_cast<WORD>(((cell.colour.background & 15) << 4) | (cell.colour.foreground & 15));
  }
  have_model_ = true;
  // Not every console reports a change of its size (Wine's does not), so it
  // is looked at before each picture.
  if (FitWindow()) {
    RepaintAll();
  } else {
    Draw();
  }
}

void WindowsConsole::ShowProgress(const Screen& screen) {
  if (!active_) return;
  if (quit_requested) throw QuitRequested{};
  const auto now = std::chrono::steady_clock::now();
  if (progress_shown_ && now - last_progress_ < std::chrono::milliseconds(33)) return;
  progress_shown_ = true;
  last_progress_ = now;
  Render(screen);
}

bool WindowsConsole::ReadEvents() {
  DWORD available = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &available)) {
    quit_requested = true;  // the console is gone
    return false;
  }
  if (available == 0) return false;
  std::array<INPUT_RECORD, 64> records;
  DWORD count = 0;
  if (!ReadConsoleInputW(input_, records.data(), static_cast<DWORD>(records.size()), &count)) {
    quit_requested = true;
    return false;
  }
  const auto now = KeyAssembler::Clock::now();
  for (DWORD i = 0; i < count; ++i) {
    const INPUT_RECORD& record = records[i];
    if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
      FitWindow();
      RepaintAll();
      continue;
    }
    if (record.EventType != KEY_EVENT) continue;
    const windows::ConsoleKey key = windows::TranslateKeyEvent(record.Event.KeyEvent);
    if (key.kind == windows::ConsoleKey::Kind::kNone) continue;
    // Not every console reports a change of its size (Wine's does not), so it
    // is looked at again with each key, before the screen acts on it.
    if (FitWindow()) RepaintAll();
    const WORD repeats = std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1);
    for (WORD n = 0; n < repeats; ++n) {
      if (key.kind == windows::ConsoleKey::Kind::kKey) typed_.AddKey(key.key);
      if (key.kind == windows::ConsoleKey::Kind::kText) typed_.Add(key.text, now);
    }
  }
  if (typed_.QuitTyped()) quit_requested = true;
  if (too_small_) typed_.DiscardTyped(now);
  return count > 0;
}

Key WindowsConsole::ReadKey() {
  if (!active_) throw std::runtime_error("the console has been given back");
  for (;;) {
    if (quit_requested) throw QuitRequested{};
    const auto now = KeyAssembler::Clock::now();
    if (std::optional<Key> key = typed_.Next(now)) {
      if (*key != kRepaintKey) return *std::move(key);
      RepaintAll();
      continue;
    }
    const HANDLE handles[2] = {wake_event, input_};
    // Not every console reports a change of its size (Wine's does not), so
    // while the notice asks for a larger one the size is looked at again
    // every so often, and whenever input arrives.
    DWORD timeout_ms = too_small_ ? kSizePollMs : INFINITE;
    if (const auto deadline = typed_.Deadline()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout_ms = std::min(timeout_ms, static_cast<DWORD>(std::max<decltype(left)>(left, 0)));
    }
    const DWORD woken = WaitForMultipleObjects(2, handles, FALSE, timeout_ms);
    if (woken == WAIT_FAILED) Fail("cannot wait for keys");
    if (too_small_ && FitWindow()) RepaintAll();
    if (woken == WAIT_OBJECT_0 + 1) ReadEvents();
  }
}

void WindowsConsole::DiscardTypedKeys() {
  if (!active_) return;
  while (ReadEvents()) {
  }
  typed_.DiscardTyped(KeyAssembler::Clock::now());
}

}  // namespace

bool HasInteractiveConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

std::unique_ptr<ConsoleBackend> OpenConsoleBackend() { return std::make_unique<WindowsConsole>(); }

}  // namespace sgedit::platform
