#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Edit Cities" for real: page to the second faith, type a new training value
# for its mage tower, save, and check that exactly that value and the copies
# of every faith's thieves' guild level changed.
source "$(dirname "$0")/lib.sh"

open_demo_game
keys Down
wait_highlighted "Edit Cities"

# Esc leaves without writing.
keys Enter
wait_for 'Press <ESC> to exit or <S> to save\.'
keys -l 3
keys Escape
wait_for 'make selection'
cmp -s "$WORK/pristine" "$game" || fail "Esc changed the file"

keys Enter
wait_for 'Press <ESC> to exit or <S> to save\.'
expect_framed 3 "Editing file - $game"
expect_framed 4 "Editing - Life"
expect_framed 5 "City Name - Silverwood"
expect_framed 10 "$(printf '%18s%-13s%-33s%s' '' Level Training Followers)"
expect_framed 12 "$(printf '   %-16s%4s%16s%-20s%13s' Barracks ' 0' ' 1148' '           Unassigned' ' 100')"
expect_line 22 "Use <PgUp> and <PgDn> to select faith."
expect_line 23 "Use arrow keys to select field."

keys NPage
wait_for 'Editing - Death'
expect_framed 5 "City Name - Gloomhold"
keys Right Down Down
wait_highlighted " 1555"
keys -l 12345
keys Enter
wait_for 'Are you sure you want to save changes\? \(Y/N\)'
keys y
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored

list_changes
# The demo game's building records start at 217600, one every 112 bytes, in
# groups of four: a group's third record is its building 4, whose level (2)
# becomes the thieves' guild level (1) of the second record. Death's mage
# tower is record 15; its training (1555) lies 81 bytes after the marker and
# is now 12345. cmp -l gives 1-based offsets and octal bytes.
first_building=217600
{
  for g in 0 1 2 3 4 5 6 7; do
    echo "$((first_building + 112 * (4 * g + 2) + 20 + 1)) 2 1"
  done
  training=$((first_building + 112 * 15 + 81))
  printf '%d %o %o\n' $((training + 1)) $((1555 & 255)) $((12345 & 255))
  printf '%d %o %o\n' $((training + 2)) $((1555 >> 8)) $((12345 >> 8))
} | sort -n >"$WORK/expected"
expect_changes "$(cat "$WORK/expected")"
echo "PASS edit_cities"
