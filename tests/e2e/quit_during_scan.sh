#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGTERM and Ctrl-C while the structure scan runs end the editor at once, as
# "Exit" does: exit code 0, the terminal given back, the saved game as it was.
# A resize during the scan redraws the screen. The saved game is the demo's
# GAME1.SAV with almost 2 GiB of "LS" after its "LS_SPR" tag: every other byte
# starts a tag candidate the scan must look at, so that its scan takes seconds.
source "$(dirname "$0")/lib.sh"

make_demo
game="$WORK/SAVEGAME/GAME1.SAV"
# 1 MiB of "LS", written 2040 times by one cat.
head -c $((1 << 20)) < <(yes LS | tr -d '\n') >"$WORK/chunk"
chunks=()
for ((chunk = 0; chunk < 2040; chunk++)); do chunks+=("$WORK/chunk"); done
{
  head -c 196650 "$game"
  cat "${chunks[@]}"
  tail -c +196651 "$game"
} >"$WORK/large"
mv "$WORK/large" "$game"
# Any write, even of the bytes already there, would change the times.
identity() { stat -c '%s %y %z' "$game"; }
before=$(identity)

now_ms() { date +%s%3N; }

start_shell
for quit in SIGTERM C-c; do
  clear_screen
  start_editor
  wait_for 'hilite file'
  wait_highlighted GAME1.SAV
  keys Enter
  wait_for 'Searching for LS_USE\.'
  if [[ $quit == C-c ]]; then
    resize_pane 60 20
    wait_for 'Please enlarge it\.'
    resize_pane 80 25
    wait_for 'Searching for LS_USE\.'
    expect_line 1 "╔$(printf '═%.0s' {1..78})╗"
    expect_framed 2 '   GAME1.SAV'
  fi
  sent=$(now_ms)
  if [[ $quit == SIG* ]]; then
    kill "-${quit#SIG}" "$(editor_pid)" || fail "no editor to signal during the scan"
  else
    keys "$quit"
  fi
  wait_for 'editor-exit='
  elapsed=$(($(now_ms) - sent))
  # The whole scan takes several seconds even on a fast machine.
  ((elapsed < 1500)) || fail "$quit during the scan: the editor took $elapsed ms to end"
  expect_terminal_restored
  [[ $(screen_text) == *editor-exit=0* ]] || fail "$quit during the scan: the exit code is not 0"
  [[ $(identity) == "$before" ]] || fail "$quit during the scan changed the saved game"
done
echo "PASS quit_during_scan"
