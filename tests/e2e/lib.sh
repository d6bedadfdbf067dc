# Helpers for the end-to-end tests: each test runs the real editor inside a
# shell in its own tmux server, at 80x25, types keys and reads the screen.
# Needs SGEDIT and MKDEMO (paths of the binaries) in the environment.
set -euo pipefail

: "${SGEDIT:?path of sgedit}"
: "${MKDEMO:?path of sgedit-mkdemo}"

WORK=$(mktemp -d "${TMPDIR:-/tmp}/sgedit-e2e-XXXXXX")
SOCKET="sgedit-e2e-$$-$RANDOM"
TMUX_CMD=(tmux -L "$SOCKET" -f /dev/null)

cleanup() {
  "${TMUX_CMD[@]}" kill-server >/dev/null 2>&1 || true
  rm -rf "$WORK" 2>/dev/null || { sleep 0.2; rm -rf "$WORK"; }
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  screen_text >&2 || true
  exit 1
}

# Starts a plain shell in DIR (default: $WORK) in an 80x25 pane.
start_shell() {
  local dir=${1:-$WORK}
  "${TMUX_CMD[@]}" new-session -d -x 80 -y 25 -c "$dir" \
    "env -i HOME=\"$WORK\" HISTFILE=/dev/null PATH=\"$PATH\" TERM=${E2E_TERM:-screen} LANG=${E2E_LANG:-C.UTF-8} PS1='e2e\$ ' bash --norc --noprofile"
  "${TMUX_CMD[@]}" set-option -g status off >/dev/null
  wait_for 'e2e\$'
}

# Runs the editor from the shell; its exit code is printed when it ends.
start_editor() {
  type_line "$SGEDIT; echo \"editor-exit=\$?\""
}

# The editor started from the pane's shell.
editor_pid() { pgrep -P "$("${TMUX_CMD[@]}" display-message -p '#{pane_pid}')" -x "$(basename "$SGEDIT")"; }

type_line() { "${TMUX_CMD[@]}" send-keys -l "$1"; "${TMUX_CMD[@]}" send-keys Enter; }
keys() { "${TMUX_CMD[@]}" send-keys "$@"; }

screen_text() { "${TMUX_CMD[@]}" capture-pane -p; }
screen_with_colours() { "${TMUX_CMD[@]}" capture-pane -p -e; }
screen_line() { screen_text | sed -n "${1}p"; }

# Waits until the screen matches the extended regular expression.
wait_for() {
  local pattern=$1 tries=${2:-100}
  for ((i = 0; i < tries; i++)); do
    if screen_text | grep -Eq -- "$pattern"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for: $pattern"
}

# A row inside the frame: the text between the two sides, blank-padded.
expect_framed() {
  local row=$1 text=$2
  expect_line "$row" "║$(printf '%-78s' "$text")║"
}

expect_line() {
  local row=$1 expected=$2 actual
  actual=$(screen_line "$row" | sed 's/ *$//')
  [[ "$actual" == "$expected" ]] || fail "row $row is '$actual', expected '$expected'"
}

# The text must be shown in light cyan: the last colour escapes before it on
# its line name cyan (36, or 96 or 38;5;14 for the bright form).
expect_highlighted() {
  local text=$1 escapes
  escapes=$(screen_with_colours | grep -oE $'(\e\\[[0-9;:]*m)+[^\e]*'"$text" | head -1 || true)
  escapes=${escapes%%[^$'\e'[0-9;:m]*}
  [[ "$escapes" =~ (^|[^0-9])(36|96|38\;5\;14)([^0-9]|$) ]] || fail "'$text' is not highlighted"
}

# After the editor ended: the shell is back with a sane terminal.
expect_terminal_restored() {
  wait_for 'editor-exit='
  [[ $("${TMUX_CMD[@]}" display-message -p '#{alternate_on}') == 0 ]] || fail "alternate screen still on"
  type_line 'stty -a | tr " " "\n" | grep -Ex -- "-?(echo|icanon|ixon)" | tr "\n" " "; echo "<stty"'
  wait_for '<stty'
  local modes
  modes=$(screen_text | grep -E '<stty$' | tail -1)
  for mode in echo icanon ixon; do
    [[ " $modes " == *" $mode "* ]] || fail "terminal mode $mode not restored: $modes"
  done
}

make_demo() { "$MKDEMO" "$WORK" >/dev/null; }
