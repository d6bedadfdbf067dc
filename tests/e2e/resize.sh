#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Resizing: a terminal smaller than 80x25 shows only the request to enlarge it
# (which says how to quit) and drops the keys typed meanwhile; back at 80x25 the screen is exactly as
# it was, colours included. A larger terminal shows the screen unchanged in
# its top-left corner. A terminal that is too small from the start shows the
# request first and the picker once it is large enough.
source "$(dirname "$0")/lib.sh"

make_demo
start_shell

# What the editor has read from its terminal and written to it so far, in
# bytes: FIELD is rchar or wchar.
editor_io() { awk -v field="$1:" '$1 == field { print $2 }' "/proc/$(editor_pid)/io"; }

# Resizes the terminal to COLUMNS x ROWS and waits until the editor has been
# told and has drawn since: tmux hands a new size to the terminal a moment
# after the command, under load even after keys typed later, and what the
# pane shows at once is tmux's own copy of the old screen.
resize_editor() {
  local columns=$1 rows=$2 written
  written=$(editor_io wchar)
  resize_pane "$columns" "$rows"
  for ((i = 0; i < 100; i++)); do
    if [[ $(stty -F "$(pane_format '#{pane_tty}')" size) == "$rows $columns" ]] &&
      (($(editor_io wchar) > written)); then
      return 0
    fi
    sleep 0.05
  done
  fail "the editor did not draw at ${columns}x$rows"
}

# Types KEYS and waits until the editor has read every byte of them (three for
# an arrow key, one for the others), so that none is left for after the next
# resize. No Escape: the editor waits a moment for what may follow it, and a
# resize in that moment would come first.
keys_read() {
  local key before bytes=0
  before=$(editor_io rchar)
  for key in "$@"; do
    case $key in
      Up | Down | Left | Right) ((bytes += 3)) ;;
      Escape) fail "keys_read cannot tell when an Escape has been taken" ;;
      *) ((bytes += 1)) ;;
    esac
  done
  keys "$@"
  for ((i = 0; i < 100; i++)); do
    (($(editor_io rchar) < before + bytes)) || return 0
    sleep 0.05
  done
  fail "the editor did not read the keys $*"
}

# Waits for the request, its lines joined, for a terminal of COLUMNSxROWS.
expect_size_request() {
  local size=$1 shown
  for ((i = 0; i < 100; i++)); do
    shown=$(screen_text | sed 's/^ *//; s/ *$//; /^$/d' | paste -sd' ')
    [[ "$shown" != "sgedit needs a terminal of at least 80x25; this one is $size. Please enlarge it. Press Ctrl-C to quit." ]] ||
      return 0
    sleep 0.05
  done
  fail "at $size the screen is '$shown'"
}

# Shrinks the terminal to each of SIZES (COLUMNSxROWS, blank-separated), types
# KEYS that would change the screen, and checks the screen once it is back at
# 80x25.
check_shrinking() {
  local sizes=$1
  shift
  screen_with_colours >"$WORK/before"
  for size in $sizes; do
    resize_editor "${size%x*}" "${size#*x}"
    expect_size_request "$size"
    keys_read "$@"
    resize_editor 80 25
    wait_for_screen "$WORK/before" "the one before the resize"
  done
}

# Grows the terminal to 100x30: the same 80x25 text in the top-left corner (so
# nothing beside it), nothing below it; back at 80x25 the same screen.
check_growing() {
  screen_with_colours >"$WORK/before"
  screen_text | sed 's/ *$//' >"$WORK/before-text"
  resize_editor 100 30
  for ((i = 0; i < 100; i++)); do
    if screen_text | head -25 | sed 's/ *$//' | cmp -s - "$WORK/before-text"; then break; fi
    sleep 0.05
  done
  screen_text | head -25 | sed 's/ *$//' | cmp -s - "$WORK/before-text" ||
    fail "at 100x30 the top-left 80x25 is not the screen before"
  [[ -z $(screen_text | sed -n '26,30p' | tr -d ' \n') ]] || fail "at 100x30 rows 26-30 are not blank"
  resize_editor 80 25
  wait_for_screen "$WORK/before" "the one before the resize"
}

# Too small from the start.
resize_pane 60 20
start_editor
expect_size_request 60x20
keys_read Down Enter
resize_editor 80 25
wait_for 'hilite file'
expect_highlighted 'GAME1.SAV'
expect_line 1 "╔$(printf '═%.0s' {1..78})╗"
expect_framed 3 "   GAME2.SAV"

# The picker, with the selection moved off the first name.
keys Down
wait_highlighted 'GAME2.SAV'
check_shrinking "60x20 80x24 79x25 24x8" Down Enter
check_growing

# The menu.
keys Enter
wait_for 'make selection'
keys Down
wait_highlighted 'Edit Cities'
check_shrinking 60x20 Up Enter

# The unit screen, a field highlighted.
keys Down Down Enter
wait_for 'Enter character name'
keys -l Aldric
keys Enter
wait_for 'Character Class:'
keys Down
wait_highlighted 'Chaos'
check_shrinking 60x20 Down BSpace 9

keys Escape
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored
echo "PASS resize"
