#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# File names with control characters in them (an escape sequence that would
# clear the screen and turn the text red, a BEL, a newline, a carriage return,
# an 8-bit CSI) reach the terminal only as glyphs: each in its place in the
# picker and on the menu, the frame and the other names untouched, no colour
# changed. In a UTF-8 locale they show as code page 437's glyphs of those
# bytes, otherwise as "?".
source "$(dirname "$0")/lib.sh"

make_demo
dir="$WORK/SAVEGAME"
for name in $'\e[2J\e[31mEVIL' $'BEL\a.SAV' $'C1\x9b2J.SAV' $'CR\rRET.SAV' $'NEW\nLINE.SAV'; do
  cp "$dir/GAME1.SAV" "$dir/$name"
done

# LANG; what the escape, BEL, 8-bit CSI, carriage return and newline show as;
# the frame's corners (top-left, top-right, bottom-left, bottom-right), its top
# and bottom, and its sides.
for locale in 'C.UTF-8 ← • ¢ ♪ ◙ ╔ ╗ ╚ ╝ ═ ║' 'C ? ? ? ? ? ┌ ┐ └ ┘ ─ │'; do
  read -r lang esc bel csi cr lf top_left top_right bottom_left bottom_right line side <<<"$locale"
  top=$top_left$(printf "$line%.0s" {1..78})$top_right
  bottom=$bottom_left$(printf "$line%.0s" {1..78})$bottom_right
  new_server
  export E2E_LANG=$lang
  start_shell
  start_editor
  wait_for 'hilite file'

  # The names sorted by their bytes, one a row.
  names=("${esc}[2J${esc}[31mEVIL" "BEL${bel}.SAV" "C1${csi}2J.SAV" "CR${cr}RET.SAV" "GAME1.SAV"
    "GAME2.SAV" "NEW${lf}LINE.SAV" "QUEST10.SAV" "SHORT.SAV" "UNTAGGED.SAV")
  expect_drawn 1 "$top"
  row=2
  for name in "${names[@]}"; do
    expect_drawn "$row" "$side$(pad "   $name" 78)$side"
    ((row += 1))
  done
  for (( ; row <= 20; row++)); do expect_drawn "$row" "$side$(pad '' 78)$side"; done
  expect_drawn 21 "$bottom"
  expect_line 22 "Use up, down, right, or left arrows to hilite file."
  expect_line 23 "Press <Enter> to select or <ESC> to exit."
  expect_highlighted "EVIL"

  # With the selection elsewhere, no row but the selected one has any colour
  # or attribute of its own.
  keys Down Down Down Down Down
  wait_highlighted 'GAME2.SAV'
  for row in 2 3 4 5 6 8 9 10 11; do
    [[ $(screen_with_colours | sed -n "${row}p") != *$'\e['* ]] ||
      fail "row $row has colours: $(screen_with_colours | sed -n "${row}p" | cat -v)"
  done

  # Opened, each name is part of the path on the menu. The picker comes back
  # with the first name selected.
  keys Up Up Up Up Up
  for opened in 0:EVIL 1:BEL 2:C1 3:CR 6:NEW; do
    index=${opened%%:*}
    wait_highlighted EVIL
    for ((i = 0; i < index; i++)); do keys Down; done
    wait_highlighted "${opened#*:}"
    keys Enter
    wait_for 'make selection'
    expect_drawn 1 "$top"
    expect_drawn 2 "$side$(pad "Editing $WORK/SAVEGAME/${names[index]}" 78)$side"
    expect_drawn 3 "$side$(pad '' 78)$side"
    expect_drawn 21 "$bottom"
    keys Escape
    wait_for 'hilite file'
  done
  keys Escape
  expect_terminal_restored
done
echo "PASS file_names"
