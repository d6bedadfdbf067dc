#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Outside a UTF-8 locale the frame is drawn with the terminal's own line
# drawing characters, whole and in place, and the texts beside it are
# unchanged: the picker, the menu and the unit screen, under several terminal
# types.
source "$(dirname "$0")/lib.sh"

make_demo
export E2E_LANG=C

top="┌$(printf '─%.0s' {1..78})┐"
bottom="└$(printf '─%.0s' {1..78})┘"

# The frame on rows 1-21, and the framed TEXTs on rows 2 on.
expect_frame_with() {
  expect_drawn 1 "$top"
  expect_drawn 21 "$bottom"
  local row=2 text
  for text in "$@"; do
    expect_drawn "$row" "│$(printf '%-78s' "$text")│"
    ((row += 1))
  done
  for (( ; row <= 20; row++)); do
    [[ $(screen_with_line_drawing | sed -n "${row}p") =~ ^│.{78}│\ *$ ]] ||
      fail "row $row has no sides: '$(screen_with_line_drawing | sed -n "${row}p")'"
  done
}

for term in screen linux vt100; do
  new_server
  export E2E_TERM=$term
  start_shell
  start_editor
  wait_for 'hilite file'
  expect_frame_with "   GAME1.SAV" "   GAME2.SAV" "   QUEST10.SAV" "   SHORT.SAV" "   UNTAGGED.SAV"
  expect_line 22 "Use up, down, right, or left arrows to hilite file."
  expect_line 23 "Press <Enter> to select or <ESC> to exit."
  expect_highlighted 'GAME1.SAV'

  keys Enter
  wait_for 'make selection'
  expect_frame_with "Editing $WORK/SAVEGAME/GAME1.SAV" "" "" "                            Show Map" \
    "                            Edit Cities" "                            Edit Resources" \
    "                            Edit Unit" "                            Edit Artifacts" \
    "                            Edit New File" "                            Exit"
  expect_line 22 "Use up or down arrow to make selection and press <enter>."

  open_name_field
  keys -l Aldric
  keys Enter
  wait_for 'Character Class:'
  expect_drawn 1 "$top"
  expect_drawn 21 "$bottom"
  expect_drawn 3 "│$(printf '%-78s' "   Character Name:     Aldric")│"
  expect_drawn 5 "│$(printf '%-78s' "   Character Class:    Human Warrior")│"
  keys Escape
  wait_for 'make selection'
  keys Escape Escape
  expect_terminal_restored
done
echo "PASS locale"
