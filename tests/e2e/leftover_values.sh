#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# After paging or typing, no digit, sign or letter of a longer value stays on
# screen: Life's city is given a 20-letter name, a mage tower level of 100, a
# barracks training of -10000 and 1000 unassigned followers, then Death's
# page must show only its own values; on the resource screen a 0 typed over
# an Ale of -10000 stands alone.
source "$(dirname "$0")/lib.sh"

# Writes the bytes (printf escapes) into FILE at OFFSET, in place.
put_bytes() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# Waits until row ROW inside the frame is TEXT.
wait_framed() {
  local row=$1 text=$2
  for ((i = 0; i < 100; i++)); do
    [[ $(screen_line "$row" | sed 's/ *$//') == "║$(pad "$text" 78)║" ]] && return 0
    sleep 0.05
  done
  expect_framed "$row" "$text"
}

# A grid row: its label, level, training, follower label and followers.
grid_row() { printf '   %-16s%4s%16s%11s%-10s%13s' "$1" "$2" "$3" '' "$4" "$5"; }

make_demo
mkdir -p "$WORK/game/SAVEGAME"
game="$WORK/game/SAVEGAME/GAME.SAV"
cp "$WORK/SAVEGAME/GAME1.SAV" "$game"
# The demo game's layout: Life's city record at 211000, its building records
# from 218048 (barracks) to 218384 (mage tower), one every 112 bytes; the
# player's Ale 103 bytes before the name at 256352.
put_bytes "$game" $((211000 + 4)) 'Silverwoodshiremarch'
put_bytes "$game" $((211000 + 156)) '\xe8\x03'   # 1000 unassigned
put_bytes "$game" $((218048 + 81)) '\xf0\xd8'    # training -10000
put_bytes "$game" $((218384 + 20)) '\x64'        # level 100
put_bytes "$game" $((256352 - 103)) '\xf0\xd8'   # Ale -10000
cp "$game" "$WORK/pristine"

start_shell "$WORK/game"
start_editor
wait_for 'hilite file'
keys Enter
wait_for 'make selection'
keys Down
wait_highlighted 'Edit Cities'
keys Enter
wait_for 'Editing - Life'
expect_framed 5 "City Name - Silverwoodshiremarch"
expect_framed 12 "$(grid_row Barracks ' 0' '-10000' Unassigned ' 1000')"
expect_framed 14 "$(grid_row 'Mage Tower' ' 100' ' 1259' Temple ' 2')"

keys NPage
wait_for 'Editing - Death'
expect_framed 5 "City Name - Gloomhold"
expect_framed 12 "$(grid_row Barracks ' 0' ' 1444' Unassigned ' 110')"
expect_framed 14 "$(grid_row 'Mage Tower' ' 3' ' 1555' Temple ' 2')"
keys Escape
wait_for 'make selection'

keys Down
wait_highlighted 'Edit Resources'
keys Enter
wait_for 'Numbers over 9999'
indent=$(printf '%28s' '')
expect_framed 5 "${indent}Ale:          -10000"
keys -l 0
wait_framed 5 "${indent}Ale:               0"
keys Down
wait_highlighted '300'
expect_framed 5 "${indent}Ale:               0"
keys Escape
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored
cmp -s "$WORK/pristine" "$game" || fail "leaving with Esc changed the file"
echo "PASS leftover_values"
