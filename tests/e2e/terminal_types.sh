#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The keys under common terminal types. tmux sends every key in one
# xterm-like form, in the cursor and keypad modes the editor set; the editor
# reads them through each type's terminfo description, which may name other
# sequences or none (vt100 has no PgUp or PgDn, and calls ^H Backspace). The
# arrows and Enter in the picker and the menu, Backspace in the name field of
# "Edit Unit", PgUp and PgDn in "Edit Cities", the keypad's Enter, Esc
# everywhere must all arrive as the same DOS keys.
source "$(dirname "$0")/lib.sh"

make_demo

for term in xterm screen tmux-256color linux vt100; do
  new_server
  export E2E_TERM=$term
  start_shell
  start_editor
  wait_for 'hilite file'
  expect_line 1 "╔$(printf '═%.0s' {1..78})╗"
  expect_line 21 "╚$(printf '═%.0s' {1..78})╝"

  # The picker: five names in one column, so Right and Left jump to its ends.
  expect_highlighted 'GAME1.SAV'
  for step in Down:GAME2.SAV Down:QUEST10.SAV Up:GAME2.SAV Right:UNTAGGED.SAV Up:SHORT.SAV \
    Left:GAME1.SAV Up:UNTAGGED.SAV Down:GAME1.SAV; do
    keys "${step%%:*}"
    wait_highlighted "${step#*:}"
  done
  keys Enter
  wait_for 'make selection'
  expect_framed 2 "Editing $WORK/SAVEGAME/GAME1.SAV"

  # The menu wraps round at both ends.
  for step in Up:Exit Down:'Show Map' Up:Exit Up:'Edit New File' Up:'Edit Artifacts' \
    Up:'Edit Unit'; do
    keys "${step%%:*}"
    wait_highlighted "${step#*:}"
  done

  # A typo mended with Backspace. Keys the editor has no use for, sent in one
  # burst, type nothing.
  keys Enter
  wait_for 'Enter character name'
  keys -l Ald
  keys F11 F12 S-Up C-Right S-F3 IC DC Home End S-Left C-Up F1 F6 BTab
  keys -l rci
  wait_for 'Aldrci'
  keys BSpace BSpace
  keys -l ic
  keys Enter
  wait_for 'Character Class:'
  expect_framed 3 "   Character Name:     Aldric"
  keys Escape
  wait_for 'make selection'
  wait_highlighted 'Edit Unit'

  # PgDn and PgUp page through the faiths; the keypad's Enter opens them.
  keys Up Up
  wait_highlighted 'Edit Cities'
  keys KPEnter
  wait_for 'Editing - Life'
  for step in NPage:Death PPage:Life; do
    keys "${step%%:*}"
    wait_for "Editing - ${step#*:}"
    expect_framed 4 "Editing - ${step#*:}"
  done
  keys Escape
  wait_for 'make selection'

  # Esc from the menu to the picker, and from the picker out.
  keys Escape
  wait_for 'hilite file'
  keys Escape
  expect_terminal_restored
  [[ $(screen_text) == *editor-exit=0* ]] || fail "the editor did not exit with 0"
done
# Terminal types the editor cannot use: refused with one line on stderr and
# exit code 1, the terminal as it was. TYPE:the reason given.
new_server
unset E2E_TERM
start_shell
for refused in 'nosuchterm:no terminfo description of it' 'dumb:cannot move the cursor' \
  ':TERM is not set'; do
  clear_screen
  type_line "TERM=${refused%%:*} $SGEDIT 2>'$WORK/err'; echo \"editor-exit=\$?\""
  expect_terminal_restored
  [[ $(screen_text) == *editor-exit=1* ]] || fail "TERM=${refused%%:*}: the exit code is not 1"
  [[ $(wc -l <"$WORK/err") == 1 && $(<"$WORK/err") == *"${refused#*:}"* ]] ||
    fail "TERM=${refused%%:*}: the message is '$(<"$WORK/err")'"
done
# The terminal type is the environment's text: the message repeats it with
# its control bytes escaped, so it can neither retitle nor clear the terminal.
clear_screen
type_line "TERM=\$'no\\e]0;x\\a\\e[2J' $SGEDIT 2>'$WORK/err'; echo \"editor-exit=\$?\""
expect_terminal_restored
[[ $(screen_text) == *editor-exit=1* ]] || fail "a terminal type with control bytes: the exit code is not 1"
[[ $(<"$WORK/err") == 'sgedit: cannot use terminal type "no\x1B]0;x\x07\x1B[2J" (no terminfo description of it?)' ]] ||
  fail "a terminal type with control bytes: the message is '$(<"$WORK/err")'"
echo "PASS terminal_types"
