#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Show Map" for real: "N" leaves the file alone, "Y" sets the first byte of
# every map cell to 255 and changes nothing else.
source "$(dirname "$0")/lib.sh"

open_demo_game

keys Enter
wait_for 'Do you want to make the map visible\? \(Y/N\)'
keys Escape n
wait_for 'make selection'
cmp -s "$WORK/pristine" "$game" || fail "\"N\" changed the file"

keys Enter
wait_for 'Do you want to make the map visible\? \(Y/N\)'
keys y
wait_for 'Map is now visible\.'
expect_line 23 "Press any key to continue"
keys Space
wait_for 'make selection'
expect_highlighted "Show Map"
keys Escape Escape
expect_terminal_restored

list_changes
awk '{ offset = $1 - 1
       if ($3 != 377 || offset < 131108 || offset > 196640 || (offset - 131108) % 4 != 0) bad++ }
     END { if (NR != 16384 || bad) { print NR " changes, " bad+0 " unexpected"; exit 1 } }' \
  "$WORK/changes" || fail "the map reveal changed other bytes"
echo "PASS show_map"
