# SPDX-License-Identifier: MIT
# Helpers for the end-to-end tests: each test runs the real editor inside a
# shell in its own tmux server, at 80x25, types keys and reads the screen.
# Needs SGEDIT and MKDEMO (paths of the binaries) in the environment.
set -euo pipefail

: "${SGEDIT:?path of sgedit}"
: "${MKDEMO:?path of sgedit-mkdemo}"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sgedit-e2e-XXXXXX")
SOCKET="sgedit-e2e-$$-$RANDOM"
TMUX_CMD=(tmux -L "$SOCKET" -f /dev/null)
# The pane the helpers below type into and read ("%N"); empty: the current one.
PANE=""

cleanup() {
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK" 2>/dev/null || { sleep 0.2; rm -rf "$WORK"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*${E2E_TERM:+ (TERM=$E2E_TERM)}${E2E_LANG:+ (LANG=$E2E_LANG)}" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

# The shell every pane runs, with the terminal type E2E_TERM and the locale
# E2E_LANG, and the sanitizers' options when the test has set them.
shell_command() {
  echo "env -i HOME=\"$WORK\" HISTFILE=/dev/null PATH=\"$PATH\" TERM=${E2E_TERM:-screen} LANG=${E2E_LANG:-C.UTF-8} ${ASAN_OPTIONS:+ASAN_OPTIONS='$ASAN_OPTIONS'} ${UBSAN_OPTIONS:+UBSAN_OPTIONS='$UBSAN_OPTIONS'} PS1='e2e\$ ' bash --norc --noprofile"
}

# Starts a plain shell in DIR (default: $WORK) in an 80x25 pane.
start_shell() {
  local dir=${1:-$WORK}
  PANE=""
  "${TMUX_CMD[@]}" new-session -d -x 80 -y 25 -c "$dir" "$(shell_command)"
  "${TMUX_CMD[@]}" set-option -g status off >/dev/null
  wait_for 'e2e\$'
}

# Opens another 80x25 window with a shell in DIR (default: $WORK) and makes
# its pane the one the helpers use; the pane's id is in PANE.
start_window() {
  local dir=${1:-$WORK}
  PANE=$("${TMUX_CMD[@]}" new-window -P -F '#{pane_id}' -c "$dir" "$(shell_command)")
  "${TMUX_CMD[@]}" resize-window -t "$PANE" -x 80 -y 25
  wait_for 'e2e\$'
}

# Ends the tmux server and switches to a fresh one (a new server on the old
# socket could meet the old one still shutting down).
new_server() {
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
  SOCKET="sgedit-e2e-$$-$RANDOM"
  TMUX_CMD=(tmux -L "$SOCKET" -f /dev/null)
  PANE=""
}

# A tmux command aimed at PANE: pane_cmd COMMAND ARGS...
pane_cmd() {
  local command=$1
  shift
  if [[ -n "$PANE" ]]; then
    "${TMUX_CMD[@]}" "$command" -t "$PANE" "$@"
  else
    "${TMUX_CMD[@]}" "$command" "$@"
  fi
}
pane_format() { pane_cmd display-message -p "$1"; }

resize_pane() { pane_cmd resize-window -x "$1" -y "$2"; }

# Clears the shell's screen and waits until only the prompt is left, so that
# nothing an earlier run printed is read again.
clear_screen() {
  type_line clear
  for ((i = 0; i < 100; i++)); do
    [[ $(screen_text | sed '/^$/d') != 'e2e$' ]] || return 0
    sleep 0.05
  done
  fail "the shell did not clear the screen"
}

# Runs the editor from the shell, with the arguments in $1 (shell words, as
# typed) when given; its exit code is printed when it ends.
start_editor() {
  type_line "$SGEDIT${1:+ $1}; echo \"editor-exit=\$?\""
}

# The editor started from the pane's shell, also from a shell inside it: the
# pane's shell leads the session they are all in.
editor_pid() { pgrep -s "$(pane_format '#{pane_pid}')" -x "$(basename "$SGEDIT")"; }

type_line() { pane_cmd send-keys -l "$1"; pane_cmd send-keys Enter; }
keys() { pane_cmd send-keys "$@"; }

screen_text() { pane_cmd capture-pane -p; }
screen_with_colours() { pane_cmd capture-pane -p -e; }
screen_line() { screen_text | sed -n "${1}p"; }

# The screen with the terminal's line-drawing set (what is drawn between SO
# and SI when the locale is not UTF-8) turned into the Unicode lines it shows.
screen_with_line_drawing() {
  screen_with_colours | LC_ALL=C awk '
    BEGIN {
      split("l ┌ k ┐ m └ j ┘ q ─ x │ t ├ u ┤ w ┬ v ┴ n ┼", pairs, " ")
      for (i = 1; i < 22; i += 2) line[pairs[i]] = pairs[i + 1]
    }
    {
      out = ""
      gsub(/\033\[[0-9;:]*m/, "")
      for (i = 1; i <= length($0); i++) {
        c = substr($0, i, 1)
        if (c == "\016") { acs = 1; continue }
        if (c == "\017") { acs = 0; continue }
        out = out ((acs && c in line) ? line[c] : c)
      }
      print out
    }'
}

# Waits until the screen matches the extended regular expression.
wait_for() {
  local pattern=$1 tries=${2:-100}
  for ((i = 0; i < tries; i++)); do
    if screen_text | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for: $pattern"
}

# Waits until the screen, with colours, is the one saved in FILE; WHAT says
# which screen it should have been.
wait_for_screen() {
  local file=$1 what=$2
  for ((i = 0; i < 100; i++)); do
    if screen_with_colours | cmp -s - "$file"; then return 0; fi
    sleep 0.05
  done
  screen_with_colours | diff "$file" - | cat -v >&2 || true
  fail "the screen differs from $what"
}

# Writes over the screen from outside, through the pane's terminal, as another
# program would (text, colours, an erased line, the cursor left on the bottom
# row), and waits until it shows.
write_over_screen() {
  printf '\e[1;1H\e[41mscribbled\e[12;30H\e[1;33mover\e[5;1H\e[K\e[25;70H\e[0mat the end' \
    >"$(pane_format '#{pane_tty}')"
  wait_for 'scribbled'
}

# TEXT padded with blanks to WIDTH characters (printf would count bytes).
pad() {
  local LC_ALL=C.UTF-8
  local blanks=$(($2 - ${#1}))
  printf '%s%*s' "$1" $((blanks > 0 ? blanks : 0)) ''
}

# A row inside the frame: the text between the two sides, blank-padded.
expect_framed() {
  local row=$1 text=$2
  expect_line "$row" "║$(pad "$text" 78)║"
}

expect_line() {
  local row=$1 expected=$2 actual
  actual=$(screen_line "$row" | sed 's/ *$//')
  [[ "$actual" == "$expected" ]] || fail "row $row is '$actual', expected '$expected'"
}

# Row ROW, its line drawing decoded, is TEXT.
expect_drawn() {
  local row=$1 text=$2 actual
  actual=$(screen_with_line_drawing | sed -n "${row}p" | sed 's/ *$//')
  [[ "$actual" == "$text" ]] || fail "row $row is '$actual', expected '$text'"
}

# The text must be shown in light cyan: the last colour escapes before it on
# its line name cyan (36, or 96 or 38;5;14 for the bright form). On a terminal
# type without colours, bold (1) or reverse (7) stands in for it.
is_highlighted() {
  local text=$1 escapes highlight='36|96|38;5;14'
  if (($(tput -T "${E2E_TERM:-screen}" colors 2>/dev/null || echo 0) < 8)); then highlight='1|7'; fi
  escapes=$(screen_with_colours | grep -oE $'(\e\\[[0-9;:]*m)+[^\e]*'"$text" | head -1 || true)
  escapes=${escapes%%[^$'\e'[0-9;:m]*}
  [[ "$escapes" =~ (^|[^0-9])($highlight)([^0-9]|$) ]]
}
expect_highlighted() { is_highlighted "$1" || fail "'$1' is not highlighted"; }

# The colours of the first and last character of the first place on the
# screen that shows TEXT (a fixed string), as "FG/BG FG/BG": the terminal's
# colour numbers 0 to 15 (those of SGR 38;5;N: 0 black, 7 light grey, 14
# light cyan), or "default". tmux's capture names a colour only where it
# changes, also across line ends, so the colours are followed from the top.
colours_of() {
  screen_with_colours | text=$1 LC_ALL=C awk '
    function sgr(list,   n, p, i, v) {
      n = split(list, p, /[;:]/)
      if (n == 0) { fg = "default"; bg = "default" }
      for (i = 1; i <= n; i++) {
        v = p[i] + 0
        if (p[i] == "" || v == 0) { fg = "default"; bg = "default" }
        else if (v >= 30 && v <= 37) fg = v - 30
        else if (v >= 90 && v <= 97) fg = v - 82
        else if (v == 39) fg = "default"
        else if (v >= 40 && v <= 47) bg = v - 40
        else if (v >= 100 && v <= 107) bg = v - 92
        else if (v == 49) bg = "default"
        else if ((v == 38 || v == 48) && p[i + 1] == 5) {
          if (v == 38) fg = p[i + 2] + 0; else bg = p[i + 2] + 0
          i += 2
        }
      }
    }
    BEGIN { text = ENVIRON["text"]; fg = "default"; bg = "default" }
    {
      plain = ""; line = $0
      while (length(line) > 0) {
        if (match(line, /^\033\[[0-9;:]*m/)) {
          sgr(substr(line, 3, RLENGTH - 3)); line = substr(line, RLENGTH + 1); continue
        }
        plain = plain substr(line, 1, 1); at[length(plain)] = fg "/" bg
        line = substr(line, 2)
      }
      if (!found && (start = index(plain, text)) > 0) {
        print at[start], at[start + length(text) - 1]; found = 1
      }
    }
    END { if (!found) exit 1 }'
}

# Waits until the first place on the screen that shows TEXT is drawn in the
# colours FG/BG (as colours_of names them: 7/0 is light grey on black) from
# its first character to its last.
wait_colours() {
  local text=$1 wanted=$2 found=""
  for ((i = 0; i < 100; i++)); do
    found=$(colours_of "$text") || found="nothing (it is not on the screen)"
    [[ "$found" != "$wanted $wanted" ]] || return 0
    sleep 0.05
  done
  fail "'$text' is drawn in $found, expected $wanted"
}

# Waits until the text is highlighted.
wait_highlighted() {
  local text=$1
  for ((i = 0; i < 100; i++)); do
    if is_highlighted "$text"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for '$text' to be highlighted"
}

# After the editor ended: the shell is back with a sane terminal: the
# alternate screen left, the cursor shown, the cursor keys and the keypad in
# their normal mode, and echo, line editing, signal keys, flow control and
# newline translation on.
expect_terminal_restored() {
  wait_for 'editor-exit='
  expect_sane_terminal
}

# The checks of expect_terminal_restored; on their own for a shell that has
# the terminal back while the editor is stopped.
expect_sane_terminal() {
  local flag
  for flag in alternate_on keypad_cursor_flag keypad_flag; do
    [[ $(pane_format "#{$flag}") == 0 ]] || fail "$flag is still on after the editor ended"
  done
  [[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
  # A fresh mark, so that no earlier answer is taken for this one.
  local mark="stty-done-$RANDOM"
  type_line "stty -a >'$WORK/stty'; echo $mark"
  wait_for "^$mark"
  expect_sane_modes "$WORK/stty"
}

# The "stty -a" output in FILE has echo, line editing, signal keys, flow
# control and newline translation on.
expect_sane_modes() {
  local modes mode wanted=(echo icanon isig ixon icrnl opost onlcr)
  modes=" $(tr ' ;\n' '   ' <"$1") "
  for mode in "${wanted[@]}"; do
    [[ "$modes" == *" $mode "* ]] ||
      fail "terminal mode $mode not restored: $(for m in "${wanted[@]}"; do
        [[ "$modes" == *" -$m "* ]] && echo -n " -$m" || echo -n " $m"
      done)"
  done
}

# Starts the editor from the pane's shell and opens GAME1.SAV, the first
# name, at the menu.
open_menu() {
  start_editor
  wait_for 'hilite file'
  keys Enter
  wait_for 'make selection'
}

# From the menu with its first entry highlighted: "Edit Unit", up to the
# name field.
open_name_field() {
  keys Down Down Down
  wait_highlighted 'Edit Unit'
  keys Enter
  wait_for 'Enter character name'
}

# At the menu with Show Map highlighted: its question answered Y.
reveal_map() {
  keys Enter
  wait_for 'Do you want to make the map visible\? \(Y/N\)'
  keys y
}

# From Edit Artifacts' name field: Aldric's Sword of Flames* exchanged for
# Thunderblade*, its question answered Y.
exchange_aldrics_sword() {
  wait_for 'Enter character name'
  keys -l Aldric
  keys Enter
  wait_for 'Press <Enter> to select or <ESC> to exit\.'
  keys Up Up Up Up Up
  wait_highlighted "Sword of Flames\*"
  keys Enter
  wait_for 'Sword of Flames\* found!'
  keys Down Down
  wait_highlighted "Thunderblade\*"
  keys Enter
  wait_for 'Do you want to save the change\? \(Y/N\)'
  keys y
}

# The editor started and at Aldric's unit screen.
open_unit_screen() {
  open_menu
  open_name_field
  keys -l Aldric
  keys Enter
  wait_for 'Character Class:'
}

# Writes the demo saved games, keeps a copy of GAME1.SAV as $WORK/pristine,
# starts the editor and opens GAME1.SAV (its path is in game) at the menu.
open_demo_game() {
  make_demo
  game="$WORK/SAVEGAME/GAME1.SAV"
  cp "$game" "$WORK/pristine"
  start_shell
  open_menu
}

# After the editor ended: the saved game must keep its length; the bytes that
# differ from the pristine copy go to $WORK/changes as cmp -l lists them
# (1-based offset, old and new byte in octal).
list_changes() {
  [[ $(stat -c %s "$game") == $(stat -c %s "$WORK/pristine") ]] || fail "the length changed"
  cmp -l "$WORK/pristine" "$game" >"$WORK/changes" || true
}

# The changes listed must be exactly these lines of "offset old new".
expect_changes() {
  [[ $(awk '{print $1, $2, $3}' "$WORK/changes") == "$1" ]] ||
    fail "unexpected changes: $(cat "$WORK/changes")"
}

make_demo() { "$MKDEMO" "$WORK" >/dev/null; }

# The path (as the screen shows its letters) in a room of WIDTH cells: whole
# when it fits, else its end after a "◄".
path_in() {
  local LC_ALL=C.UTF-8
  local path=$1 width=$2
  if ((${#path} <= width)); then
    printf '%s' "$path"
  else
    printf '◄%s' "${path: -$((width - 1))}"
  fi
}

# From the menu with its first entry highlighted: every screen that names the
# open saved game shows SHOWN (its path as the screen writes it) in its own
# room: the menu, Edit Cities, Edit Resources, Edit Unit and both artifact
# screens (Aldric's Sword of Flames*). Ends at the menu on "Edit Artifacts".
expect_path_on_every_screen() {
  local shown=$1
  expect_framed 2 "Editing $(path_in "$shown" 70)"
  keys Down
  wait_highlighted 'Edit Cities'
  keys Enter
  wait_for 'Editing - Life'
  expect_framed 3 "Editing file - $(path_in "$shown" 63)"
  keys Escape
  wait_for 'make selection'
  keys Down
  wait_highlighted 'Edit Resources'
  keys Enter
  wait_for 'Numbers over 9999'
  expect_framed 2 "Editing $(path_in "$shown" 70)"
  keys Escape
  wait_for 'make selection'
  keys Down
  wait_highlighted 'Edit Unit'
  keys Enter
  wait_for 'Enter character name'
  keys -l Aldric
  keys Enter
  wait_for 'Character Class:'
  expect_framed 2 "   File Name:          $(path_in "$shown" 55)"
  keys Escape
  wait_for 'make selection'
  keys Down
  wait_highlighted 'Edit Artifacts'
  keys Enter
  wait_for 'Enter character name'
  keys -l Aldric
  keys Enter
  wait_for 'Press <Enter> to select or <ESC> to exit\.'
  expect_framed 2 " Active File $(path_in "$shown" 65)"
  keys Up Up Up Up Up
  wait_highlighted 'Sword of Flames\*'
  keys Enter
  wait_for 'Sword of Flames\* found!'
  expect_framed 2 " Active File $(path_in "$shown" 65)"
  keys Escape
  wait_for 'make selection'
}
