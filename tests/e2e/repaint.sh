#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ctrl-L: whatever another program wrote over the editor's screen (text,
# colours, cursor moves, an erased line), Ctrl-L gives back exactly the screen
# it wrote, colours included, on the picker, the menu, Edit Cities and in the
# name field. The key itself reaches no screen: at the menu it does not end
# the program, and in the name field it types nothing.
source "$(dirname "$0")/lib.sh"

# The screen as it is now comes back whole after it was written over and
# Ctrl-L.
expect_repainted() {
  screen_with_colours >"$WORK/before"
  write_over_screen
  keys C-l
  wait_for_screen "$WORK/before" "the one before it was written over"
}

make_demo
start_shell
start_editor
wait_for 'hilite file'
keys Down
wait_highlighted 'GAME2.SAV'
expect_repainted

keys Up Enter
wait_for 'make selection'
keys Down
wait_highlighted 'Edit Cities'
expect_repainted

keys Enter
wait_for 'Press <ESC> to exit or <S> to save\.'
keys NPage
wait_for 'Editing - Death'
expect_repainted

keys Escape
wait_for 'make selection'
keys Down Down
wait_highlighted 'Edit Unit'
keys Enter
wait_for 'Enter character name'
keys -l Ald
wait_for 'Ald'
expect_repainted
keys -l ric
keys Enter
wait_for 'Character Class:'
expect_framed 3 "   Character Name:     Aldric"

keys Escape
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored
echo "PASS repaint"
