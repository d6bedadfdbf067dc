#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Edit Resources" for real: find the player's block, change Gold, save, and
# check that exactly its two bytes changed; a second visit shows the new value.
source "$(dirname "$0")/lib.sh"

open_demo_game
keys Down Down
wait_highlighted "Edit Resources"

keys Enter
wait_for 'Numbers over 9999 do not always display properly\.'
indent=$(printf '%28s' '')
expect_framed 5 "${indent}Ale:            1500"
expect_framed 6 "${indent}Fame:            300"
expect_framed 7 "${indent}Gold:          12000"
expect_framed 8 "${indent}Crystals:        250"
expect_line 22 "Use up or down arrows to select field."
expect_line 23 "Press <Enter> to save or <ESC> to exit."

# Up from Ale wraps to Crystals, Up again is Gold.
keys Up Up
wait_highlighted '12000'
keys -l 20500
keys Enter
wait_for 'Do you want to save changes\? \(Y/N\)'
keys y
wait_for 'make selection'
expect_highlighted "Edit Resources"

# Read afresh from the file.
keys Enter
wait_for 'Numbers over 9999'
expect_framed 7 "${indent}Gold:          20500"
keys Escape
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored

list_changes
# The player's name lies at 256352 in GAME1.SAV; Gold is the word at -79:
# 12000 (0x2EE0) becomes 20500 (0x5014). cmp counts from 1 and prints octal.
gold=$((256352 - 79))
expected=$(printf '%s\n' "$((gold + 1)) $(printf %o 0xE0) $(printf %o 0x14)" \
  "$((gold + 2)) $(printf %o 0x2E) $(printf %o 0x50)")
expect_changes "$expected"
echo "PASS edit_resources"
