#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A crash signal gives the terminal back before the editor dies of it. SIGTSTP
# hands the terminal back to the shell, and "fg" brings the screen back as it
# was, keys working.
source "$(dirname "$0")/lib.sh"

make_demo
start_shell

# Crash signals: the editor dies of the signal, the terminal is given back.
# bash would mend the terminal modes of a job killed by a signal, so a plain
# sh that does not runs the editor and records the modes it left.
type_line 'ulimit -c 0'
for signal in SEGV BUS FPE ILL ABRT; do
  clear_screen
  type_line "sh -c '\"\$0\"; code=\$?; stty -a >\"\$1\"; echo editor-exit=\$code' '$SGEDIT' '$WORK/left'"
  wait_for 'hilite file'
  kill "-$signal" "$(editor_pid)" || fail "no editor to signal"
  expect_terminal_restored
  expect_sane_modes "$WORK/left"
  [[ $(screen_text) == *"editor-exit=$((128 + $(kill -l "$signal")))"* ]] ||
    fail "SIG$signal: the editor did not die of the signal"
done

# Stopped and continued.
clear_screen
open_menu
keys Down
wait_highlighted 'Edit Cities'
screen_with_colours >"$WORK/before"
pid=$(editor_pid) || fail "no editor to stop"
kill -TSTP "$pid"
wait_for 'e2e\$ *$'
[[ $(cut -d' ' -f3 "/proc/$pid/stat") == T ]] || fail "the editor did not stop"
expect_sane_terminal
type_line fg
for ((i = 0; i < 100; i++)); do
  if screen_with_colours | cmp -s - "$WORK/before"; then break; fi
  sleep 0.05
done
screen_with_colours | cmp -s - "$WORK/before" || fail "after fg the screen is not the one before"
keys Down
wait_highlighted 'Edit Resources'
keys Escape Escape
expect_terminal_restored

echo "PASS crash_and_stop"
