#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picker, opening a good file, the menu, Esc back to the picker, a
# rejected file, Esc ending the program, and the terminal given back.
source "$(dirname "$0")/lib.sh"

make_demo
cp -r "$WORK/SAVEGAME" "$WORK/pristine"
start_shell
start_editor
wait_for 'Use up, down, right, or left arrows to hilite file\.'

expect_line 1 "╔$(printf '═%.0s' {1..78})╗"
expect_line 21 "╚$(printf '═%.0s' {1..78})╝"
expect_framed 2 "   GAME1.SAV"
expect_framed 3 "   GAME2.SAV"
expect_framed 4 "   QUEST10.SAV"
expect_framed 5 "   SHORT.SAV"
expect_framed 6 "   UNTAGGED.SAV"
expect_line 23 "Press <Enter> to select or <ESC> to exit."
expect_highlighted "GAME1.SAV"

keys Enter
wait_for 'Use up or down arrow to make selection and press <enter>\.'
expect_framed 2 "Editing $WORK/SAVEGAME/GAME1.SAV"
expect_framed 5 "                            Show Map"
expect_framed 11 "                            Exit"
expect_highlighted "Show Map"
keys Up
wait_highlighted "Exit"
keys Down Down
wait_highlighted "Edit Cities"

keys Escape
wait_for 'Use up, down, right, or left arrows to hilite file\.'
expect_highlighted "GAME1.SAV"
keys Up Enter
wait_for 'File does not have correct structure\.'
keys Space
wait_for 'Use up, down, right, or left arrows to hilite file\.'
keys Down Down Down Enter
wait_for 'Map could not be found\.'
keys Enter
wait_for 'Use up, down, right, or left arrows to hilite file\.'

keys Escape
expect_terminal_restored
screen_text | grep -q 'editor-exit=0' || fail "the editor did not exit with 0"
diff -r "$WORK/pristine" "$WORK/SAVEGAME" || fail "a saved game changed"
echo "PASS picker_and_menu"
