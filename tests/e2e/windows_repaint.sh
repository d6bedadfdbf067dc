#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# sgedit.exe under Wine: on every screen, the pane shrunk to 70x22, the
# screen changed and changed back while it is that small, the pane restored
# to 80x25, and Ctrl-L gives back exactly the screen of before, colours
# included. Wine tells the program of no size change, so what the terminal
# lost or had shifted while it was small stays until Ctrl-L; and the drawing
# must not lean on where Wine thinks the terminal's cursor is, which a resize
# moves behind its back. Last, writing over the screen from outside and Ctrl-L.
source "$(dirname "$0")/wine_lib.sh"

# Types KEY and waits until what the editor wrote to the pane since holds
# TEXT: while the pane is small its picture is no guide (tmux wraps its rows
# anew), but the editor's output is.
key_drawn() {
  local key=$1 text=$2 start
  start=$(stat -c %s "$WORK/output")
  keys "$key"
  for ((i = 0; i < 100; i++)); do
    if tail -c +$((start + 1)) "$WORK/output" | grep -qF -- "$text"; then return 0; fi
    sleep 0.05
  done
  fail "the editor drew no '$text' after $key"
}

# Types Ctrl-L and waits until the editor has drawn the whole screen again:
# its bottom row, then the terminal's own colours given back. The editor
# answers the key while it waits for the next one, so the screen is then the
# one it waits on (a screen is drawn in many writes, which a test under load
# may read half way).
repaint() {
  local start output
  start=$(stat -c %s "$WORK/output")
  keys C-l
  for ((i = 0; i < 100; i++)); do
    output=$(tail -c +$((start + 1)) "$WORK/output")
    if [[ "$output" == *$'\e[25;'*$'\e[0m'* ]]; then return 0; fi
    sleep 0.05
  done
  fail "Ctrl-L did not draw the whole screen again"
}

# The screen, settled, goes to $WORK/before.
keep_screen() {
  repaint
  screen_with_colours >"$WORK/before"
}

# Shrinks the pane, types THERE and waits until THERE_DRAWN is drawn, types
# BACK and waits for BACK_DRAWN, restores the pane, and expects Ctrl-L to give
# the screen from before.
expect_whole_after_shrinking() {
  local there=$1 there_drawn=$2 back=$3 back_drawn=$4
  keep_screen
  resize_pane 70 22
  key_drawn "$there" "$there_drawn"
  key_drawn "$back" "$back_drawn"
  resize_pane 80 25
  repaint
  wait_for_screen "$WORK/before" "the one before the pane was shrunk"
}

make_demo
start_shell
: >"$WORK/output"
pane_cmd pipe-pane -o "cat >>'$WORK/output'"
start_editor
wait_for 'hilite file'
expect_whole_after_shrinking Down GAME2.SAV Up GAME1.SAV

keys Enter
wait_for 'make selection'
expect_whole_after_shrinking Down 'Edit Cities' Up 'Show Map'

keys Down
wait_highlighted 'Edit Cities'
keys Enter
wait_for 'Press <ESC> to exit or <S> to save\.'
expect_whole_after_shrinking NPage Death PPage Life
# Paged while small, then back at 80x25: the other faith whole too.
resize_pane 70 22
key_drawn NPage Death
resize_pane 80 25
repaint
expect_framed 4 "Editing - Death"
expect_framed 5 "City Name - Gloomhold"
expect_line 23 "Use arrow keys to select field."
keys Escape

wait_for 'make selection'
keys Down
wait_highlighted 'Edit Resources'
keys Enter
wait_for 'Numbers over 9999'
expect_whole_after_shrinking Down 300 Up 1500
keys Escape

wait_for 'make selection'
keys Down
wait_highlighted 'Edit Unit'
keys Enter
wait_for 'Enter character name'
keys -l Aldric
keys Enter
wait_for 'Character Class:'
expect_whole_after_shrinking Down Chaos Up Order
keys Escape

wait_for 'make selection'
keys Down
wait_highlighted 'Edit Artifacts'
keys Enter
wait_for 'Enter character name'
keys -l Aldric
keys Enter
wait_for 'Press <Enter> to select or <ESC> to exit\.'
expect_whole_after_shrinking Down 'Amulet of Control' Up 'Amulet of Chance'

# Written over from outside.
keep_screen
write_over_screen
repaint
wait_for_screen "$WORK/before" "the one before it was written over"

keys Escape
wait_for 'make selection'
keys Escape
wait_for 'hilite file'
keys Escape
wait_for 'editor-exit=0'
echo "PASS windows_repaint"
