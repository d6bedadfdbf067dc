// SPDX-License-Identifier: MIT
// The ncursesw console: renders the 80x25 model (code page 437 as Unicode
// glyphs or the terminal's line drawing, PC colours as curses colours, a
// notice while the terminal is too small) and reads keys through the
// KeyDecoder. The only file of the program that includes curses.
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/cp437.h"
#include "console/escaped_text.h"
#include "console/size_notice.h"
#include "platform/console_backend.h"
#include "platform/key_assembler.h"
#include "platform/key_decoder.h"
#include "platform/posix/box_glyphs.h"
#include "platform/posix/colour_pairs.h"
#include "platform/posix/signal_handling.h"

// Plain functions instead of curses' function-like macros, which would clash
// with names such as std::string::erase.
#define NCURSES_NOMACROS 1
#include <curses.h>

static_assert(COLOR_BLACK == sgedit::platform::posix::kCursesBlack &&
                  COLOR_WHITE == sgedit::platform::posix::kCursesWhite && COLOR_RED == 1 &&
                  COLOR_GREEN == 2 && COLOR_YELLOW == 3 && COLOR_BLUE == 4 && COLOR_MAGENTA == 5 &&
                  COLOR_CYAN == 6,
              "ColourPairs uses the terminal's colour numbers, which curses names");

namespace sgedit::platform {
namespace posix {
namespace {

constexpr int kCellCount = Screen::kRows * Screen::kColumns;
// Progress is drawn at most this often.
constexpr auto kProgressInterval = std::chrono::milliseconds(33);
// How long the rest of an escape sequence may take when ESCDELAY does not say.
// Over ssh the two halves of a sequence split in two packets can arrive a
// round trip apart; a rest later still is dropped (KeyAssembler).
constexpr int kLocalEscapeWaitMs = 25;
constexpr int kRemoteEscapeWaitMs = 100;

// ---------------------------------------------------------------------------
// Glyphs and colours.

// The line-drawing character with the given arms (curses' ACS table is only
// filled in once a terminal is set up).
chtype LineDrawing(uint8_t arms) {
  switch (arms) {
    case kArmUp | kArmDown:
      return ACS_VLINE;
    case kArmLeft | kArmRight:
      return ACS_HLINE;
    case kArmDown | kArmRight:
      return ACS_ULCORNER;
    case kArmDown | kArmLeft:
      return ACS_URCORNER;
    case kArmUp | kArmRight:
      return ACS_LLCORNER;
    case kArmUp | kArmLeft:
      return ACS_LRCORNER;
    case kArmUp | kArmDown | kArmRight:
      return ACS_LTEE;
    case kArmUp | kArmDown | kArmLeft:
      return ACS_RTEE;
    case kArmDown | kArmLeft | kArmRight:
      return ACS_TTEE;
    case kArmUp | kArmLeft | kArmRight:
      return ACS_BTEE;
    default:
      return ACS_PLUS;
  }
}

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// ---------------------------------------------------------------------------
// Terminfo.

// The value of a terminfo string capability; empty when the terminal has none.
std::string_view Capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Appends a terminfo string capability to the crash handler's restore
// sequence, without its "$<...>" padding (only tputs understands that).
void AppendCapability(std::string& out, const char* name) {
  const std::string value(Capability(name));
  for (const char* p = value.c_str(); *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
}

// What the crash handler sends to leave the console's screen: ordinary
// attributes, the cursor shown, the alternate screen left.
std::string CrashRestoreSequence() {
  std::string sequence;
  AppendCapability(sequence, "sgr0");
  AppendCapability(sequence, "cnorm");
  const size_t before_rmcup = sequence.size();
  AppendCapability(sequence, "rmcup");
  // Without an alternate screen, the shell's next line at least starts on a
  // line of its own.
  if (sequence.size() == before_rmcup) sequence += "\r\n";
  return sequence;
}

struct KeyCapability {
  const char* name;
  KeyAction action;
  unsigned char value;
};

// The key sequences a terminal description names, for terminals that send
// what the decoder's own table lacks.
constexpr KeyCapability kKeyCapabilities[] = {
    {"kcuu1", KeyAction::kExtended, keys::kUpCode},
    {"kcud1", KeyAction::kExtended, keys::kDownCode},
    {"kcub1", KeyAction::kExtended, keys::kLeftCode},
    {"kcuf1", KeyAction::kExtended, keys::kRightCode},
    {"kpp", KeyAction::kExtended, keys::kPgUpCode},
    {"knp", KeyAction::kExtended, keys::kPgDnCode},
    {"khome", KeyAction::kExtended, keys::kHomeCode},
    {"kend", KeyAction::kExtended, keys::kEndCode},
    {"kich1", KeyAction::kExtended, keys::kInsertCode},
    {"kdch1", KeyAction::kExtended, keys::kDeleteCode},
    // The keypad's corner keys: 7 Home, 9 PgUp, 1 End, 3 PgDn.
    {"ka1", KeyAction::kExtended, keys::kHomeCode},
    {"ka3", KeyAction::kExtended, keys::kPgUpCode},
    {"kc1", KeyAction::kExtended, keys::kEndCode},
    {"kc3", KeyAction::kExtended, keys::kPgDnCode},
    {"kf1", KeyAction::kExtended, keys::kF1Code},
    {"kf2", KeyAction::kExtended, keys::kF2Code},
    {"kf3", KeyAction::kExtended, keys::kF3Code},
    {"kf4", KeyAction::kExtended, keys::kF4Code},
    {"kf5", KeyAction::kExtended, keys::kF5Code},
    {"kf6", KeyAction::kExtended, keys::kF6Code},
    {"kf7", KeyAction::kExtended, keys::kF7Code},
    {"kf8", KeyAction::kExtended, keys::kF8Code},
    {"kf9", KeyAction::kExtended, keys::kF9Code},
    {"kf10", KeyAction::kExtended, keys::kF10Code},
    {"kent", KeyAction::kPlain, '\r'},
};

// Whether the terminal is reached over ssh, as its server tells the session.
bool IsRemoteTerminal() {
  for (const char* name : {"SSH_CONNECTION", "SSH_CLIENT", "SSH_TTY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

std::vector<KeyBinding> TerminalKeyBindings() {
  std::vector<KeyBinding> bindings;
  for (const KeyCapability& key : kKeyCapabilities) {
    const std::string_view sequence = Capability(key.name);
    if (!sequence.empty()) bindings.push_back({std::string(sequence), key.action, key.value});
  }
  return bindings;
}

// ---------------------------------------------------------------------------

// One curses session on stdin/stdout, from construction until Restore() or
// destruction.
class CursesConsole final : public ConsoleBackend {
 public:
  // Enters curses: raw keys without echo, hidden cursor, the terminal's
  // alternate screen.
  CursesConsole();
  ~CursesConsole() override;

  CursesConsole(const CursesConsole&) = delete;
  CursesConsole& operator=(const CursesConsole&) = delete;

  Key ReadKey() override;
  void DiscardTypedKeys() override;
  void Render(const Screen& screen) override;
  void ShowProgress(const Screen& screen) override;
  void Restore() override;

 private:
  void SetUpGlyphs();
  void SetUpColours();
  // The attributes and pair a cell of this colour is drawn with.
  std::pair<attr_t, short> StyleOf(Colour colour);

  void MeasureTerminal();
  void RepaintAll();
  void ShowSizeRequest();
  void Draw(const Screen& screen);
  void DrawCell(int index, const Cell& cell);

  // Hands what curses has read to typed_ (keys typed while the terminal is
  // too small are dropped) and answers a resize; false when there was
  // nothing.
  bool TakeInput();
  // Takes input, waiting for it when there is none, at most timeout_ms
  // milliseconds (-1: no limit). Throws QuitRequested.
  void AwaitInput(int timeout_ms);

  SCREEN* screen_ = nullptr;
  bool active_ = false;

  bool utf8_ = false;
  bool cursor_hidden_ = false;
  std::optional<ColourPairs> colours_;

  // What each byte shows as: a wide character in a UTF-8 locale, a narrow
  // (possibly line-drawing) character otherwise.
  std::array<wchar_t, 256> wide_glyphs_{};
  std::array<chtype, 256> narrow_glyphs_{};

  // The last model handed to Render, and what the terminal shows of it.
  std::array<Cell, kCellCount> model_{};
  bool have_model_ = false;
  std::array<Cell, kCellCount> shown_{};
  bool shown_valid_ = false;

  bool too_small_ = false;
  int rows_ = 0;
  int columns_ = 0;

  bool progress_shown_ = false;
  std::chrono::steady_clock::time_point last_progress_;

  // The keys typed and not yet read, in order; made once the terminal's own
  // key sequences are known.
  std::optional<KeyAssembler> typed_;
};

void CursesConsole::SetUpGlyphs() {
  utf8_ = IsUtf8Locale();
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    if (utf8_) {
      wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(b));
      // A glyph the locale would not show one column wide would shift the
      // rest of its row.
      if (wcwidth(glyph) != 1) glyph = L'?';
      wide_glyphs_[byte] = glyph;
    } else if (const uint8_t arms = BoxArms(b); arms != 0) {
      narrow_glyphs_[byte] = LineDrawing(arms);
    } else {
      narrow_glyphs_[byte] = static_cast<chtype>(static_cast<unsigned char>(NarrowGlyph(b)));
    }
  }
}

void CursesConsole::SetUpColours() {
  TerminalColours terminal;
  terminal.bold_available = (termattrs() & A_BOLD) != 0;
  if (has_colors() && start_color() != ERR && COLORS >= 8) {
    // Pair 0, which also fills whatever lies outside the model, is light
    // grey on black, the colour of ordinary text.
    terminal.pair_zero_is_grey_on_black = assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK;
    terminal.pair_limit = COLOR_PAIRS;
    // All 256 PC combinations fit in pairs 1-255 beside pair 0.
    terminal.mode =
        (COLORS >= 16 && COLOR_PAIRS >= 256) ? ColourMode::kSixteen : ColourMode::kEight;
  }
  colours_.emplace(terminal, [](short pair, short foreground, short background) {
    return init_pair(pair, foreground, background) != ERR;
  });
}

std::pair<attr_t, short> CursesConsole::StyleOf(Colour colour) {
  const CellStyle& style = colours_->StyleOf(colour);
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.reverse) attributes |= A_REVERSE;
  return {attributes, style.pair};
}

void CursesConsole::MeasureTerminal() {
  rows_ = getmaxy(stdscr);
  columns_ = getmaxx(stdscr);
  too_small_ = rows_ < Screen::kRows || columns_ < Screen::kColumns;
}

void CursesConsole::DrawCell(int index, const Cell& cell) {
  const int y = index / Screen::kColumns;
  const int x = index % Screen::kColumns;
  const auto [attributes, pair] = StyleOf(cell.colour);
  if (utf8_) {
    const wchar_t text[2] = {wide_glyphs_[cell.glyph], L'\0'};
    cchar_t character;
    setcchar(&character, text, attributes, pair, nullptr);
    // Writing the bottom-right cell returns ERR because the cursor cannot
    // move on without scrolling; the cell is written all the same.
    mvwadd_wch(stdscr, y, x, &character);
  } else {
    mvwaddch(stdscr, y, x, narrow_glyphs_[cell.glyph] | attributes | COLOR_PAIR(pair));
  }
}

void CursesConsole::Draw(const Screen& screen) {
  for (int index = 0; index < kCellCount; ++index) {
    model_[index] = screen.At(index / Screen::kColumns + 1, index % Screen::kColumns + 1);
  }
  have_model_ = true;
  if (too_small_) return;
  bool changed = false;
  for (int index = 0; index < kCellCount; ++index) {
    if (shown_valid_ && shown_[index] == model_[index]) continue;
    DrawCell(index, model_[index]);
    shown_[index] = model_[index];
    changed = true;
  }
  shown_valid_ = true;
  if (!changed) return;
  if (!cursor_hidden_) wmove(stdscr, Screen::kRows - 1, Screen::kColumns - 1);
  wrefresh(stdscr);
}

void CursesConsole::ShowSizeRequest() {
  for (const NoticeLine& line : SizeNotice("terminal", columns_, rows_)) {
    mvwaddnstr(stdscr, line.row, line.column, line.text.c_str(),
               static_cast<int>(line.text.size()));
  }
}

void CursesConsole::RepaintAll() {
  MeasureTerminal();
  wattrset(stdscr, A_NORMAL);
  // Clears the whole terminal on the next refresh, whatever the resize left.
  wclear(stdscr);
  shown_valid_ = false;
  if (too_small_) {
    ShowSizeRequest();
  } else if (have_model_) {
    for (int index = 0; index < kCellCount; ++index) {
      DrawCell(index, model_[index]);
      shown_[index] = model_[index];
    }
    shown_valid_ = true;
    if (!cursor_hidden_) wmove(stdscr, Screen::kRows - 1, Screen::kColumns - 1);
  }
  wrefresh(stdscr);
}

bool CursesConsole::TakeInput() {
  bool any = false;
  std::u32string characters;
  wint_t input;
  for (int kind; (kind = wget_wch(stdscr, &input)) != ERR;) {
    any = true;
    if (kind != KEY_CODE_YES) {
      characters.push_back(static_cast<char32_t>(input));
    } else if (input == KEY_RESIZE) {
      // Without keypad mode curses decodes no keys; it reports only resizes.
      RepaintAll();
    }
  }
  const auto now = KeyAssembler::Clock::now();
  typed_->Add(characters, now);
  if (too_small_) typed_->DiscardTyped(now);
  return any;
}

void CursesConsole::AwaitInput(int timeout_ms) {
  // SIGWINCH stays blocked from a failed read until pselect unblocks it
  // atomically, so a resize between the two cannot be slept through.
  // pselect, unlike ppoll, is on every POSIX system (macOS included).
  sigset_t resize_signal;
  sigset_t previous;
  sigemptyset(&resize_signal);
  sigaddset(&resize_signal, SIGWINCH);
  const int wake_up = QuitWakeUpDescriptor();
  for (;;) {
    if (QuitWasRequested()) throw QuitRequested{};
    pthread_sigmask(SIG_BLOCK, &resize_signal, &previous);
    // Curses may hold characters it has read already, so it is asked first.
    if (TakeInput()) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      return;
    }
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(STDIN_FILENO, &readable);
    if (wake_up >= 0) FD_SET(wake_up, &readable);
    // pselect leaves only the ready descriptors in the set: it is filled anew
    // each round.
    const timespec timeout = {timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
    // Only input, a signal, the wake-up pipe or the timeout end the wait.
    // EINTR (a resize) just goes round again.
    const int ready = pselect(std::max(STDIN_FILENO, wake_up) + 1, &readable, nullptr, nullptr,
                              timeout_ms < 0 ? nullptr : &timeout, &previous);
    const int wait_error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && wait_error == EBADF) {
      RequestQuit();  // the terminal is gone
      continue;
    }
    if (ready < 0 && wait_error != EINTR) {
      throw std::runtime_error(std::string("cannot wait for keys: ") + std::strerror(wait_error));
    }
    if (ready == 0) return;
    if (ready < 0) continue;
    if (wake_up >= 0 && FD_ISSET(wake_up, &readable)) DrainQuitWakeUp();
    if (FD_ISSET(STDIN_FILENO, &readable)) {
      // In raw mode a readable terminal with nothing to read is at its end;
      // one that was hung up fails even to tell (EIO).
      int waiting = 0;
      if (ioctl(STDIN_FILENO, FIONREAD, &waiting) != 0 || waiting == 0) RequestQuit();
    }
  }
}

// ---------------------------------------------------------------------------

CursesConsole::CursesConsole() {
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw std::runtime_error("TERM is not set, so the terminal type is unknown");
  }
  // The terminal type is the user's text, repeated in a message.
  const std::string shown_term = "\"" + EscapeControlBytes(term) + "\"";
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) {
    throw std::runtime_error("cannot use terminal type " + shown_term +
                             " (no terminfo description of it?)");
  }
  active_ = true;
  if (Capability("cup").empty()) {
    Restore();
    delscreen(screen_);
    screen_ = nullptr;
    throw std::runtime_error("terminal type " + shown_term + " cannot move the cursor");
  }
  SetCrashRestoreSequence(CrashRestoreSequence());

  raw();  // no flow control on Ctrl-S/Ctrl-Q, Ctrl-C as a byte
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  // No keypad mode: the decoder reads the escape sequences itself, in
  // whichever cursor mode the terminal is.
  keypad(stdscr, FALSE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // waiting happens in pselect()
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  // Curses reads ESCDELAY when it sets up the terminal.
  const int escape_wait_ms = std::getenv("ESCDELAY") != nullptr ? get_escdelay()
                             : IsRemoteTerminal()               ? kRemoteEscapeWaitMs
                                                                : kLocalEscapeWaitMs;
  typed_.emplace(KeyDecoder(TerminalKeyBindings()), std::chrono::milliseconds(escape_wait_ms));

  cursor_hidden_ = curs_set(0) != ERR;
  leaveok(stdscr, cursor_hidden_ ? TRUE : FALSE);
  SetUpGlyphs();
  SetUpColours();
  MeasureTerminal();
  if (too_small_) RepaintAll();
}

CursesConsole::~CursesConsole() {
  Restore();
  if (screen_ != nullptr) {
    delscreen(screen_);
    screen_ = nullptr;
  }
}

void CursesConsole::Restore() {
  if (!active_) return;
  active_ = false;
  SetCrashRestoreSequence({});
  endwin();
  // Whatever was typed and not read (the rest of a paste) is dropped instead
  // of reaching the shell's command line.
  tcflush(STDIN_FILENO, TCIFLUSH);
}

Key CursesConsole::ReadKey() {
  if (!active_) throw std::runtime_error("the console has been given back");
  for (;;) {
    if (typed_->QuitTyped()) throw QuitRequested{};
    const auto now = KeyAssembler::Clock::now();
    if (std::optional<Key> key = typed_->Next(now)) {
      if (*key != kRepaintKey) return *std::move(key);
      RepaintAll();
      continue;
    }
    // With the start of an escape sequence pending, its rest gets a moment
    // to arrive; after that it is decoded as it is.
    int timeout_ms = -1;
    if (const auto deadline = typed_->Deadline()) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now);
      timeout_ms = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
    }
    AwaitInput(timeout_ms);
  }
}

void CursesConsole::DiscardTypedKeys() {
  if (!active_) return;
  TakeInput();
  typed_->DiscardTyped(KeyAssembler::Clock::now());
}

void CursesConsole::Render(const Screen& screen) {
  if (!active_) return;
  Draw(screen);
}

void CursesConsole::ShowProgress(const Screen& screen) {
  if (!active_) return;
  if (QuitWasRequested()) throw QuitRequested{};
  const auto now = std::chrono::steady_clock::now();
  if (progress_shown_ && now - last_progress_ < kProgressInterval) return;
  progress_shown_ = true;
  last_progress_ = now;
  // Ctrl-C arrives as a character, so the keys typed meanwhile are read; they
  // stay, in order, for the screens after the work.
  TakeInput();
  if (typed_->QuitTyped()) throw QuitRequested{};
  Draw(screen);
}

}  // namespace
}  // namespace posix

bool HasInteractiveConsole() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

std::unique_ptr<ConsoleBackend> OpenConsoleBackend() {
  posix::InstallSignalHandling();
  return std::make_unique<posix::CursesConsole>();
}

}  // namespace sgedit::platform
