#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# "Edit Artifacts" for real: an artifact the character does not hold is not
# found; then Aldric's "Sword of Flames*" is replaced by "Thunderblade*", and
# exactly that byte of the saved game changes.
source "$(dirname "$0")/lib.sh"

open_demo_game
keys Down Down Down Down
wait_highlighted "Edit Artifacts"

choose_character() {
  keys Enter
  wait_for 'Enter character name'
  keys -l "Aldric"
  keys Enter
  wait_for 'Press <Enter> to select or <ESC> to exit\.'
}

# The choice opens on the first name; Aldric holds no "Amulet of Chance".
choose_character
expect_framed 2 " Active File $WORK/SAVEGAME/GAME1.SAV"
expect_framed 3 " Active Character Aldric"
expect_highlighted "Amulet of Chance"
keys Enter
wait_for 'Cannot find artifact\.'
expect_line 22 "Press any key to continue"
keys Space
wait_for 'make selection'
expect_highlighted "Edit Artifacts"

# Up from the first name runs round to the last page: 95, 94, ... 91.
choose_character
keys Up Up Up Up Up
wait_highlighted "Sword of Flames\*"
keys Enter
wait_for 'Sword of Flames\* found!'
expect_framed 19 " * Greater Artifacts"
expect_line 24 "Press <Enter> to change or <ESC> to exit."
keys Down Down
wait_highlighted "Thunderblade\*"
keys Enter
wait_for 'Do you want to save the change\? \(Y/N\)'
keys y
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored

list_changes
# Aldric's name is at 200000 and his first slot's code byte 60 bytes after it:
# Sword of Flames* (artifact 10, code 170) becomes Thunderblade* (1, 161).
expected="$((200000 + 60 + 1)) 252 241"
expect_changes "$expected"
echo "PASS edit_artifacts"
