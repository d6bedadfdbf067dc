#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Edit Unit" for real: find a character by name, move it to another faith,
# type new hit points, save, and check that exactly those bytes changed; a
# long class name never hides the experience.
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

# Air's long class names are wiped only as far as the widest class name: the
# experience (31000) stays in view while the lists are active. Esc saves
# nothing.
keys Enter
wait_for 'Enter character name'
keys -l "Thorin Oakbeard"
keys Enter
wait_for 'Character Class:'
keys Up Up Up Up Up Up Up
wait_highlighted 'Storm Giant Warrior'
keys Right Up
wait_highlighted 'Storm Giant Mage'
expect_framed 11 "$(pad '' 8)Life$(pad '' 10)>Storm Giant Mage$(pad '' 6)31000$(pad '' 13) 60"
expect_framed 12 "$(pad '' 8)Death$(pad '' 10)Storm Giant Warrior"
keys Escape
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored

list_changes
# Aldric's name is at 200000: class code at -52 (Human Warrior 29 -> Barbarian
# Warrior 43) and hit points at -48 (40 -> 77); experience stays 1200.
expected=$(printf '%s\n' "$((200000 - 52 + 1)) 35 53" "$((200000 - 48 + 1)) 50 115")
expect_changes "$expected"
echo "PASS edit_unit"
