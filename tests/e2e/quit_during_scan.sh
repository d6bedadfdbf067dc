#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGTERM and Ctrl-C while the structure scan runs end the editor at once, as
# "Exit" does: exit code 0, the terminal given back, the saved game as it was.
# A resize during the scan redraws the screen. The editor runs on a disk that
# takes a quarter of a second for each 4 MiB block the scan reads
# (slow_scan_editor.cpp), and the saved game is the demo's GAME1.SAV with a
# hole of 2040 MiB after its "LS_SPR" tag (a sparse file: the hole is never
# written). Two threads read its 511 blocks, so the scan lasts over a minute
# however fast the machine, while a quit is seen within a block or two.
source "$(dirname "$0")/lib.sh"
: "${SLOW_SCAN_EDITOR:?path of the editor on a disk with slow scans}"
SGEDIT=$SLOW_SCAN_EDITOR

make_demo
game="$WORK/SAVEGAME/GAME1.SAV"
head -c 196650 "$game" >"$WORK/large"
truncate -s $((196650 + 2040 * (1 << 20))) "$WORK/large"
tail -c +196651 "$game" >>"$WORK/large"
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
  # An editor that went on scanning would end a minute or so later; 15 s
  # leaves a loaded machine room to end it and to show the shell again.
  until [[ $(screen_text) == *editor-exit=* ]]; do
    (($(now_ms) - sent < 15000)) || fail "$quit during the scan: the editor had not ended after 15 s"
    sleep 0.05
  done
  expect_terminal_restored
  [[ $(screen_text) == *editor-exit=0* ]] || fail "$quit during the scan: the exit code is not 0"
  [[ $(identity) == "$before" ]] || fail "$quit during the scan changed the saved game"
done
echo "PASS quit_during_scan"
