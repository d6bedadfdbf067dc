#!/usr/bin/env bash
# "Edit Unit" for real: find a character by name, move it to another faith,
# type new hit points, save, and check that exactly those bytes changed.
source "$(dirname "$0")/lib.sh"

open_demo_game
keys Down Down Down
wait_highlighted "Edit Unit"

# A name that is not there.
keys Enter
wait_for 'Enter character name'
keys -l "Nobody"
keys Enter
wait_for 'Could not find character\.'
keys Space
wait_for 'make selection'
expect_highlighted "Edit Unit"

keys Enter
wait_for 'Enter character name'
keys -l "Aldrik"
keys BSpace
keys -l c
keys Enter
wait_for 'Character Class:'
expect_framed 3 "   Character Name:     Aldric"
expect_framed 4 "   Faith:              Order"
expect_framed 5 "   Character Class:    Human Warrior"
keys Down
wait_highlighted "Chaos"
expect_highlighted "Barbarian Warrior"
keys Left
wait_highlighted '> 40'
keys -l 77
keys Enter
wait_for 'Are you sure you want to save\? \(Y/N\)'
keys y
wait_for 'Not all changes will take place until after first battle\.'
keys Space
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored

list_changes
# Aldric's name is at 200000: class code at -52 (Human Warrior 29 -> Barbarian
# Warrior 43) and hit points at -48 (40 -> 77); experience stays 1200.
expected=$(printf '%s\n' "$((200000 - 52 + 1)) 35 53" "$((200000 - 48 + 1)) 50 115")
expect_changes "$expected"
echo "PASS edit_unit"
