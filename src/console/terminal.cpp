#include "console/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <wchar.h>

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
#include <vector>

#include "console/cp437.h"

// Plain functions instead of curses' function-like macros, which would clash
// with names such as std::string::erase.
#define NCURSES_NOMACROS 1
#include <curses.h>

namespace sgedit {
namespace {

constexpr int kCellCount = Screen::kRows * Screen::kColumns;

// ---------------------------------------------------------------------------
// Signals. Everything a handler touches is plain static data.

volatile sig_atomic_t quit_requested = 0;
// Written by the quit handler so that a blocked poll() wakes up.
int wake_pipe[2] = {-1, -1};
bool handlers_installed = false;

termios saved_termios;
volatile sig_atomic_t termios_saved = 0;

// What the crash handler sends to leave curses' terminal state; empty while
// no session is active.
char restore_sequence[512];
volatile sig_atomic_t restore_length = 0;

// A stack overflow's SIGSEGV still gets its handler run.
alignas(16) char alternate_stack[64 * 1024];

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void OnQuitSignal(int) {
  const int saved_errno = errno;
  quit_requested = 1;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    if (write(wake_pipe[1], &byte, 1) < 0) {
      // The pipe is full, so the reader wakes up anyway.
    }
  }
  errno = saved_errno;
}

void OnCrashSignal(int signal_number) {
  if (termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  const char* next = restore_sequence;
  size_t left = static_cast<size_t>(restore_length);
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    next += written;
    left -= static_cast<size_t>(written);
  }
  // The handler was installed with SA_RESETHAND and SA_NODEFER, so this
  // raise takes the default action right away: the program dies of the
  // signal it got, core dump included.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

// Appends a terminfo string capability to the crash handler's restore
// sequence, without its "$<...>" padding (only tputs understands that).
void AppendCapability(std::string& out, const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return;
  for (const char* p = value; *p != '\0'; ++p) {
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

void PrepareCrashRestore() {
  std::string sequence;
  AppendCapability(sequence, "sgr0");
  AppendCapability(sequence, "rmkx");
  AppendCapability(sequence, "cnorm");
  const size_t before_rmcup = sequence.size();
  AppendCapability(sequence, "rmcup");
  // Without an alternate screen, the shell's next line at least starts on a
  // line of its own.
  if (sequence.size() == before_rmcup) sequence += "\r\n";
  if (sequence.size() > sizeof(restore_sequence)) return;
  restore_length = 0;
  std::memcpy(restore_sequence, sequence.data(), sequence.size());
  restore_length = static_cast<sig_atomic_t>(sequence.size());
}

void DrainWakePipe() {
  char buffer[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof(buffer)) > 0) {
  }
}

// ---------------------------------------------------------------------------
// Keys.

enum class KeyAction : uint8_t {
  kPlain,     // the one byte `value`
  kExtended,  // a zero byte and the scan code `value`
  kQuit,      // QuitRequested
  kIgnore,
};

enum class InputKind : uint8_t { kCharacter, kCursesKey };

struct KeyMapping {
  InputKind kind;
  int code;  // the character, or the KEY_* code wget_wch reports
  KeyAction action;
  unsigned char value;
  // Further terminal sequences bound to the KEY_* code, for terminals whose
  // description lacks them.
  std::array<const char*, 4> sequences;
};

using enum InputKind;
using enum KeyAction;

// Every key the editor understands. Characters 1-126 that are not listed are
// plain keys of their own byte; curses key codes that are not listed are
// dropped.
constexpr KeyMapping kKeyTable[] = {
    // Cursor keys send "\033[x" in normal and "\033Ox" in application
    // cursor mode.
    {kCursesKey, KEY_UP, kExtended, 72, {"\033[A", "\033OA"}},
    {kCursesKey, KEY_DOWN, kExtended, 80, {"\033[B", "\033OB"}},
    {kCursesKey, KEY_RIGHT, kExtended, 77, {"\033[C", "\033OC"}},
    {kCursesKey, KEY_LEFT, kExtended, 75, {"\033[D", "\033OD"}},
    {kCursesKey, KEY_PPAGE, kExtended, 73, {"\033[5~"}},
    {kCursesKey, KEY_NPAGE, kExtended, 81, {"\033[6~"}},
    // Home and End: "\033[H" and "\033OH" from xterm-likes, "\033[1~" from the
    // Linux console, screen and tmux, "\033[7~" from rxvt.
    {kCursesKey, KEY_HOME, kExtended, 71, {"\033[H", "\033OH", "\033[1~", "\033[7~"}},
    {kCursesKey, KEY_END, kExtended, 79, {"\033[F", "\033OF", "\033[4~", "\033[8~"}},
    // vt220-style descriptions name "\033[1~" Find and "\033[4~" Select; on
    // today's keyboards those are Home and End.
    {kCursesKey, KEY_FIND, kExtended, 71, {}},
    {kCursesKey, KEY_SELECT, kExtended, 79, {}},
    // The keypad's corner keys: 7 Home, 9 PgUp, 1 End, 3 PgDn.
    {kCursesKey, KEY_A1, kExtended, 71, {}},
    {kCursesKey, KEY_A3, kExtended, 73, {}},
    {kCursesKey, KEY_C1, kExtended, 79, {}},
    {kCursesKey, KEY_C3, kExtended, 81, {}},
    {kCursesKey, KEY_IC, kExtended, 82, {"\033[2~"}},
    {kCursesKey, KEY_DC, kExtended, 83, {"\033[3~"}},
    // F1-F5: "\033OP".."\033OS" from xterm-likes, "\033[11~".."\033[15~" from
    // older xterms and rxvt, "\033[[A".."\033[[E" from the Linux console.
    {kCursesKey, KEY_F(1), kExtended, 59, {"\033OP", "\033[11~", "\033[[A"}},
    {kCursesKey, KEY_F(2), kExtended, 60, {"\033OQ", "\033[12~", "\033[[B"}},
    {kCursesKey, KEY_F(3), kExtended, 61, {"\033OR", "\033[13~", "\033[[C"}},
    {kCursesKey, KEY_F(4), kExtended, 62, {"\033OS", "\033[14~", "\033[[D"}},
    {kCursesKey, KEY_F(5), kExtended, 63, {"\033[15~", "\033[[E"}},
    // F6-F10 skip "\033[16~".
    {kCursesKey, KEY_F(6), kExtended, 64, {"\033[17~"}},
    {kCursesKey, KEY_F(7), kExtended, 65, {"\033[18~"}},
    {kCursesKey, KEY_F(8), kExtended, 66, {"\033[19~"}},
    {kCursesKey, KEY_F(9), kExtended, 67, {"\033[20~"}},
    {kCursesKey, KEY_F(10), kExtended, 68, {"\033[21~"}},
    // The keypad's Enter in application keypad mode sends "\033OM".
    {kCursesKey, KEY_ENTER, kPlain, '\r', {"\033OM"}},
    {kCursesKey, KEY_BACKSPACE, kPlain, '\b', {}},
    {kCharacter, '\r', kPlain, '\r', {}},
    // Ctrl-J, which some terminals send for Enter.
    {kCharacter, '\n', kPlain, '\r', {}},
    // What most terminals send for the Backspace key.
    {kCharacter, 127, kPlain, '\b', {}},
    // Ctrl-H, the Backspace key of the rest.
    {kCharacter, 8, kPlain, '\b', {}},
    // Raw mode hands Ctrl-C over as a byte instead of raising SIGINT.
    {kCharacter, 3, kQuit, 0, {}},
    // Ctrl-@ would read as the first half of an extended key.
    {kCharacter, 0, kIgnore, 0, {}},
};

const KeyMapping* FindMapping(InputKind kind, int code) {
  for (const KeyMapping& mapping : kKeyTable) {
    if (mapping.kind == kind && mapping.code == code) return &mapping;
  }
  return nullptr;
}

// Binds the table's extra sequences, leaving alone any sequence the terminal
// description already gives to some key.
void DefineExtraKeySequences() {
  for (const KeyMapping& mapping : kKeyTable) {
    for (const char* sequence : mapping.sequences) {
      if (sequence == nullptr) continue;
      if (key_defined(sequence) <= 0) define_key(sequence, mapping.code);
    }
  }
}

// ---------------------------------------------------------------------------
// Glyphs and colours.

// The arms of a box-drawing character, for terminals that have only the
// single-line drawing set.
enum Arms : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

struct BoxGlyph {
  uint8_t byte;
  uint8_t arms;
};

// Bytes 179-218 of code page 437, single, double and mixed lines.
constexpr BoxGlyph kBoxGlyphs[] = {
    {179, kUp | kDown},
    {180, kUp | kDown | kLeft},
    {181, kUp | kDown | kLeft},
    {182, kUp | kDown | kLeft},
    {183, kDown | kLeft},
    {184, kDown | kLeft},
    {185, kUp | kDown | kLeft},
    {186, kUp | kDown},
    {187, kDown | kLeft},
    {188, kUp | kLeft},
    {189, kUp | kLeft},
    {190, kUp | kLeft},
    {191, kDown | kLeft},
    {192, kUp | kRight},
    {193, kUp | kLeft | kRight},
    {194, kDown | kLeft | kRight},
    {195, kUp | kDown | kRight},
    {196, kLeft | kRight},
    {197, kUp | kDown | kLeft | kRight},
    {198, kUp | kDown | kRight},
    {199, kUp | kDown | kRight},
    {200, kUp | kRight},
    {201, kDown | kRight},
    {202, kUp | kLeft | kRight},
    {203, kDown | kLeft | kRight},
    {204, kUp | kDown | kRight},
    {205, kLeft | kRight},
    {206, kUp | kDown | kLeft | kRight},
    {207, kUp | kLeft | kRight},
    {208, kUp | kLeft | kRight},
    {209, kDown | kLeft | kRight},
    {210, kDown | kLeft | kRight},
    {211, kUp | kRight},
    {212, kUp | kRight},
    {213, kDown | kRight},
    {214, kDown | kRight},
    {215, kUp | kDown | kLeft | kRight},
    {216, kUp | kDown | kLeft | kRight},
    {217, kUp | kLeft},
    {218, kDown | kRight},
};

// The line-drawing character with the given arms (curses' ACS table is only
// filled in once a terminal is set up).
chtype LineDrawing(uint8_t arms) {
  switch (arms) {
    case kUp | kDown:
      return ACS_VLINE;
    case kLeft | kRight:
      return ACS_HLINE;
    case kDown | kRight:
      return ACS_ULCORNER;
    case kDown | kLeft:
      return ACS_URCORNER;
    case kUp | kRight:
      return ACS_LLCORNER;
    case kUp | kLeft:
      return ACS_LRCORNER;
    case kUp | kDown | kRight:
      return ACS_LTEE;
    case kUp | kDown | kLeft:
      return ACS_RTEE;
    case kDown | kLeft | kRight:
      return ACS_TTEE;
    case kUp | kLeft | kRight:
      return ACS_BTEE;
    default:
      return ACS_PLUS;
  }
}

// Curses' number of each of the eight PC colours; PC order is black, blue,
// green, cyan, red, magenta, brown, light grey.
constexpr std::array<short, 8> kCursesColour = {
    COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE,
};

enum class ColourMode {
  kNone,     // attributes only
  kEight,    // bright foregrounds are bold
  kSixteen,  // bright colours are curses colours 8-15
};

struct Style {
  attr_t attributes = A_NORMAL;
  short pair = 0;
};

bool IsUtf8Locale() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// Splits text into lines of at most width characters at blanks (a longer word
// is cut).
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const size_t limit = static_cast<size_t>(width);
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end + 1;
    while (!word.empty()) {
      const size_t needed = line.empty() ? word.size() : line.size() + 1 + word.size();
      if (needed <= limit) {
        if (!line.empty()) line.push_back(' ');
        line.append(word);
        word = {};
      } else if (line.empty()) {
        lines.emplace_back(word.substr(0, limit));
        word.remove_prefix(limit);
      } else {
        lines.push_back(std::move(line));
        line.clear();
      }
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

// ---------------------------------------------------------------------------

struct TerminalSession::State {
  SCREEN* screen = nullptr;
  bool active = false;

  bool utf8 = false;
  bool cursor_hidden = false;
  ColourMode colour_mode = ColourMode::kNone;
  bool pair_zero_is_grey_on_black = false;
  bool bold_available = false;
  int pair_limit = 0;
  short next_pair = 1;

  // What each byte shows as: a wide character in a UTF-8 locale, a narrow
  // (possibly line-drawing) character otherwise.
  std::array<wchar_t, 256> wide_glyphs{};
  std::array<chtype, 256> narrow_glyphs{};

  // Styles by PC colour (background * 16 + foreground), filled on first use.
  std::array<Style, 256> styles{};
  std::array<bool, 256> style_known{};
  // Colour pairs by curses colours (background * 16 + foreground); 0 is
  // unallocated.
  std::array<short, 256> pairs{};

  // The last model handed to Render, and what the terminal shows of it.
  std::array<Cell, kCellCount> model{};
  bool have_model = false;
  std::array<Cell, kCellCount> shown{};
  bool shown_valid = false;

  bool too_small = false;
  int rows = 0;
  int columns = 0;

  bool progress_shown = false;
  std::chrono::steady_clock::time_point last_progress;

  void SetUpGlyphs();
  void SetUpColours();
  const Style& StyleOf(Colour colour);
  // The pair of two curses colours, allocated on first use; -1 when the
  // terminal has no pair left.
  short PairFor(short foreground, short background);

  void MeasureTerminal();
  void RepaintAll();
  void ShowSizeRequest();
  void Draw(const Screen& screen);
  void DrawCell(int index, const Cell& cell);

  // The next input from curses without waiting; false when there is none.
  bool TryRead(int* kind, wint_t* input);
  // Blocks until there is input (true) or a quit request (false).
  bool NextInput(int* kind, wint_t* input);
  // Reads what is left of an escape sequence curses did not know.
  void SkipUnknownSequence(wint_t introducer);
};

void TerminalSession::State::SetUpGlyphs() {
  utf8 = IsUtf8Locale();
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    if (utf8) {
      wchar_t glyph = static_cast<wchar_t>(Cp437ToUnicode(b));
      // A glyph the locale would not show one column wide would shift the
      // rest of its row.
      if (wcwidth(glyph) != 1) glyph = L'?';
      wide_glyphs[byte] = glyph;
    } else if (byte >= 32 && byte <= 126) {
      narrow_glyphs[byte] = static_cast<chtype>(byte);
    } else if (byte == 0 || byte == 255) {
      // Both are blanks in code page 437.
      narrow_glyphs[byte] = ' ';
    } else {
      narrow_glyphs[byte] = '?';
    }
  }
  if (!utf8) {
    for (const BoxGlyph& box : kBoxGlyphs) narrow_glyphs[box.byte] = LineDrawing(box.arms);
  }
}

void TerminalSession::State::SetUpColours() {
  bold_available = (termattrs() & A_BOLD) != 0;
  if (!has_colors() || start_color() == ERR || COLORS < 8) {
    colour_mode = ColourMode::kNone;
    return;
  }
  // Pair 0, which also fills whatever lies outside the model, is light grey
  // on black, the colour of ordinary text.
  pair_zero_is_grey_on_black = assume_default_colors(COLOR_WHITE, COLOR_BLACK) == OK;
  pair_limit = COLOR_PAIRS;
  // All 256 PC combinations fit in pairs 1-255 beside pair 0.
  colour_mode = (COLORS >= 16 && COLOR_PAIRS >= 256) ? ColourMode::kSixteen : ColourMode::kEight;
}

short TerminalSession::State::PairFor(short foreground, short background) {
  if (pair_zero_is_grey_on_black && foreground == COLOR_WHITE && background == COLOR_BLACK) {
    return 0;
  }
  short& pair = pairs[background * 16 + foreground];
  if (pair == 0) {
    if (next_pair >= pair_limit || next_pair >= 256 ||
        init_pair(next_pair, foreground, background) == ERR) {
      return -1;
    }
    pair = next_pair++;
  }
  return pair;
}

const Style& TerminalSession::State::StyleOf(Colour colour) {
  const int foreground = colour.foreground & 15;
  const int background = colour.background & 15;
  const int index = background * 16 + foreground;
  Style& style = styles[index];
  if (style_known[index]) return style;
  style_known[index] = true;

  const bool ordinary = foreground == 7 && background == 0;
  switch (colour_mode) {
    case ColourMode::kNone:
      // Without colour only attributes can tell text apart: a coloured
      // background is reversed, a coloured foreground bold.
      if (!ordinary) {
        style.attributes = (background != 0 || !bold_available) ? A_REVERSE : A_BOLD;
      }
      break;
    case ColourMode::kEight:
      if (foreground >= 8) style.attributes = A_BOLD;
      style.pair = PairFor(kCursesColour[foreground & 7], kCursesColour[background & 7]);
      break;
    case ColourMode::kSixteen:
      style.pair = PairFor(static_cast<short>((foreground & 8) + kCursesColour[foreground & 7]),
                           static_cast<short>((background & 8) + kCursesColour[background & 7]));
      break;
  }
  if (style.pair < 0) {
    // Out of colour pairs: at least keep the cell apart from ordinary text.
    style.pair = 0;
    style.attributes |= A_REVERSE;
  }
  return style;
}

void TerminalSession::State::MeasureTerminal() {
  rows = getmaxy(stdscr);
  columns = getmaxx(stdscr);
  too_small = rows < Screen::kRows || columns < Screen::kColumns;
}

void TerminalSession::State::DrawCell(int index, const Cell& cell) {
  const int y = index / Screen::kColumns;
  const int x = index % Screen::kColumns;
  const Style& style = StyleOf(cell.colour);
  if (utf8) {
    const wchar_t text[2] = {wide_glyphs[cell.glyph], L'\0'};
    cchar_t character;
    setcchar(&character, text, style.attributes, style.pair, nullptr);
    // Writing the bottom-right cell returns ERR because the cursor cannot
    // move on without scrolling; the cell is written all the same.
    mvwadd_wch(stdscr, y, x, &character);
  } else {
    mvwaddch(stdscr, y, x, narrow_glyphs[cell.glyph] | style.attributes | COLOR_PAIR(style.pair));
  }
}

void TerminalSession::State::Draw(const Screen& screen) {
  for (int index = 0; index < kCellCount; ++index) {
    model[index] = screen.At(index / Screen::kColumns + 1, index % Screen::kColumns + 1);
  }
  have_model = true;
  if (too_small) return;
  bool changed = false;
  for (int index = 0; index < kCellCount; ++index) {
    if (shown_valid && shown[index] == model[index]) continue;
    DrawCell(index, model[index]);
    shown[index] = model[index];
    changed = true;
  }
  shown_valid = true;
  if (!changed) return;
  if (!cursor_hidden) wmove(stdscr, Screen::kRows - 1, Screen::kColumns - 1);
  wrefresh(stdscr);
}

void TerminalSession::State::ShowSizeRequest() {
  const std::string text = "sgedit needs a terminal of at least " +
                           std::to_string(Screen::kColumns) + "x" + std::to_string(Screen::kRows) +
                           "; this one is " + std::to_string(columns) + "x" + std::to_string(rows) +
                           ". Please enlarge it.";
  std::vector<std::string> lines = WrapWords(text, columns);
  if (static_cast<int>(lines.size()) > rows) lines.resize(rows > 0 ? rows : 0);
  const int top = (rows - static_cast<int>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int left = (columns - static_cast<int>(lines[i].size())) / 2;
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(),
               static_cast<int>(lines[i].size()));
  }
}

void TerminalSession::State::RepaintAll() {
  MeasureTerminal();
  wattrset(stdscr, A_NORMAL);
  // Clears the whole terminal on the next refresh, whatever the resize left.
  wclear(stdscr);
  shown_valid = false;
  if (too_small) {
    ShowSizeRequest();
  } else if (have_model) {
    for (int index = 0; index < kCellCount; ++index) {
      DrawCell(index, model[index]);
      shown[index] = model[index];
    }
    shown_valid = true;
    if (!cursor_hidden) wmove(stdscr, Screen::kRows - 1, Screen::kColumns - 1);
  }
  wrefresh(stdscr);
}

bool TerminalSession::State::TryRead(int* kind, wint_t* input) {
  *kind = wget_wch(stdscr, input);
  return *kind != ERR;
}

bool TerminalSession::State::NextInput(int* kind, wint_t* input) {
  // SIGWINCH stays blocked from a failed read until ppoll unblocks it
  // atomically, so a resize between the two cannot be slept through.
  sigset_t resize_signal;
  sigset_t previous;
  sigemptyset(&resize_signal);
  sigaddset(&resize_signal, SIGWINCH);
  for (;;) {
    if (quit_requested) return false;
    pthread_sigmask(SIG_BLOCK, &resize_signal, &previous);
    // Curses may hold keys it has read already, so it is asked first.
    if (TryRead(kind, input)) {
      pthread_sigmask(SIG_SETMASK, &previous, nullptr);
      return true;
    }
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    const nfds_t count = wake_pipe[0] >= 0 ? 2 : 1;
    // No timeout: only input, a signal or the wake pipe end the wait. EINTR
    // (a resize) just goes round again.
    const int ready = ppoll(fds, count, nullptr, &previous);
    const int poll_error = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (ready < 0 && poll_error != EINTR) {
      throw std::runtime_error(std::string("cannot wait for keys: ") + std::strerror(poll_error));
    }
    if (ready <= 0) continue;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) DrainWakePipe();
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      quit_requested = 1;  // the terminal is gone
    } else if ((fds[0].revents & POLLIN) != 0) {
      // In raw mode a readable terminal with nothing to read is at its end.
      int pending = 0;
      if (ioctl(STDIN_FILENO, FIONREAD, &pending) == 0 && pending == 0) quit_requested = 1;
    }
  }
}

void TerminalSession::State::SkipUnknownSequence(wint_t introducer) {
  // "\033O" is followed by one character; "\033[" by parameter bytes and one
  // final byte in 0x40-0x7e, except for the Linux console's "\033[[x".
  bool first = true;
  for (;;) {
    int kind;
    wint_t input;
    if (!TryRead(&kind, &input)) {
      // The rest may still be on its way.
      pollfd fd = {STDIN_FILENO, POLLIN, 0};
      if (poll(&fd, 1, 25) <= 0 || !TryRead(&kind, &input)) return;
    }
    if (kind == KEY_CODE_YES) {
      ungetch(static_cast<int>(input));
      return;
    }
    if (introducer == 'O') return;
    if (first && input == '[') {
      introducer = 'O';  // one more character ends it
      first = false;
      continue;
    }
    first = false;
    if (input >= 0x40 && input <= 0x7e) return;
    if (input < 0x20 || input > 0x3f) {
      // Not a parameter byte: not part of a sequence after all.
      unget_wch(static_cast<wchar_t>(input));
      return;
    }
  }
}

// ---------------------------------------------------------------------------

TerminalSession::TerminalSession() : state_(std::make_unique<State>()) {
  InstallSignalHandlers();
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    throw std::runtime_error("TERM is not set, so the terminal type is unknown");
  }
  state_->screen = newterm(nullptr, stdout, stdin);
  if (state_->screen == nullptr) {
    throw std::runtime_error(std::string("cannot use terminal type \"") + term +
                             "\" (no terminfo description of it?)");
  }
  state_->active = true;
  if (tigetstr("cup") == nullptr || tigetstr("cup") == reinterpret_cast<char*>(-1)) {
    Restore();
    delscreen(state_->screen);
    state_->screen = nullptr;
    throw std::runtime_error(std::string("terminal type \"") + term + "\" cannot move the cursor");
  }
  PrepareCrashRestore();

  raw();  // no flow control on Ctrl-S/Ctrl-Q, Ctrl-C as a byte
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // waiting happens in poll()
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  DefineExtraKeySequences();

  state_->cursor_hidden = curs_set(0) != ERR;
  leaveok(stdscr, state_->cursor_hidden ? TRUE : FALSE);
  state_->SetUpGlyphs();
  state_->SetUpColours();
  state_->MeasureTerminal();
  if (state_->too_small) state_->RepaintAll();
}

TerminalSession::~TerminalSession() {
  Restore();
  if (state_->screen != nullptr) {
    delscreen(state_->screen);
    state_->screen = nullptr;
  }
}

void TerminalSession::Restore() {
  if (!state_->active) return;
  state_->active = false;
  restore_length = 0;
  endwin();
}

Key TerminalSession::ReadKey() {
  if (!state_->active) throw std::runtime_error("the terminal session has ended");
  for (;;) {
    int kind;
    wint_t input;
    if (!state_->NextInput(&kind, &input)) throw QuitRequested{};
    if (kind == KEY_CODE_YES && input == KEY_RESIZE) {
      state_->RepaintAll();
      continue;
    }

    const KeyMapping* mapping = nullptr;
    Key key;
    if (kind == KEY_CODE_YES) {
      mapping = FindMapping(kCursesKey, static_cast<int>(input));
      if (mapping == nullptr) continue;  // a key the editor has no use for
    } else if (input == 0x1b) {
      // A lone Esc, or the start of a sequence curses does not know.
      int next_kind;
      wint_t next;
      if (state_->TryRead(&next_kind, &next)) {
        if (next_kind != KEY_CODE_YES && (next == '[' || next == 'O')) {
          state_->SkipUnknownSequence(next);
          continue;
        }
        if (next_kind == KEY_CODE_YES) {
          ungetch(static_cast<int>(next));
        } else {
          unget_wch(static_cast<wchar_t>(next));
        }
      }
      key = keys::kEsc;
    } else if (input < 0x80) {
      mapping = FindMapping(kCharacter, static_cast<int>(input));
      if (mapping == nullptr) key = Key(1, static_cast<char>(input));
    } else {
      // A typed character beyond ASCII counts only when it is one of code
      // page 437's upper half: a glyph of a control byte (a note is 13) must
      // not act as that control key.
      const std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(input));
      if (!byte.has_value() || *byte < 0x80) continue;
      key = Key(1, static_cast<char>(*byte));
    }

    if (mapping != nullptr) {
      switch (mapping->action) {
        case kPlain:
          key = Key(1, static_cast<char>(mapping->value));
          break;
        case kExtended:
          key = keys::Extended(mapping->value);
          break;
        case kQuit:
          throw QuitRequested{};
        case kIgnore:
          continue;
      }
    }
    if (state_->too_small) continue;  // nothing to type into
    return key;
  }
}

void TerminalSession::Render(const Screen& screen) {
  if (!state_->active) return;
  state_->Draw(screen);
}

void TerminalSession::ShowProgress(const Screen& screen) {
  if (!state_->active) return;
  const auto now = std::chrono::steady_clock::now();
  if (state_->progress_shown && now - state_->last_progress < std::chrono::milliseconds(33)) {
    return;
  }
  state_->progress_shown = true;
  state_->last_progress = now;
  state_->Draw(screen);
}

void InstallSignalHandlers() {
  if (handlers_installed) return;
  handlers_installed = true;

  if (tcgetattr(STDIN_FILENO, &saved_termios) == 0) termios_saved = 1;
  if (pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    // Without the pipe a quit signal still ends poll() with EINTR.
    wake_pipe[0] = wake_pipe[1] = -1;
  }

  struct sigaction quit = {};
  quit.sa_handler = OnQuitSignal;
  sigemptyset(&quit.sa_mask);
  for (int signal_number : kQuitSignals) sigaddset(&quit.sa_mask, signal_number);
  quit.sa_flags = SA_RESTART;
  for (int signal_number : kQuitSignals) {
    struct sigaction previous = {};
    sigaction(signal_number, &quit, &previous);
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) sigaction(signal_number, &previous, nullptr);
  }

  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof(alternate_stack);
  const bool have_stack = sigaltstack(&stack, nullptr) == 0;

  struct sigaction crash = {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER | (have_stack ? SA_ONSTACK : 0);
  for (int signal_number : kCrashSignals) sigaction(signal_number, &crash, nullptr);
}

}  // namespace sgedit
