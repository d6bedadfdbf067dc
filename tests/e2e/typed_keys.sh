#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What is typed, as a fast typist, a slow line or a terminal sends it: keys
# typed while a file is scanned are kept, in order, for the screens after it;
# PgDn split in two is PgDn when its rest comes within the escape wait, and
# its late rest is dropped, never read as keys (a "6" at the menu would end
# the program); a mouse report and window titles typed into the name field
# leave nothing there; a question takes no key typed ahead of it; a paste at
# the menu ends the program without reaching the shell's command line.
source "$(dirname "$0")/lib.sh"
: "${SLOW_SCAN_EDITOR:?path of the editor on a disk with slow scans}"

make_demo
game="$WORK/SAVEGAME/GAME1.SAV"
cp "$game" "$WORK/pristine"

# The scan: the demo's GAME1.SAV with a hole of 128 MiB after its "LS_SPR"
# tag, on a disk that takes a quarter of a second for each 4 MiB block the
# scan reads (slow_scan_editor.cpp): the scan lasts seconds however fast the
# machine. "Edit Unit" on Sylwen, typed while it runs.
mkdir -p "$WORK/slow/SAVEGAME"
slow_game="$WORK/slow/SAVEGAME/GAME1.SAV"
head -c 196650 "$game" >"$slow_game"
truncate -s $((196650 + 128 * (1 << 20))) "$slow_game"
tail -c +196651 "$game" >>"$slow_game"
slow_before=$(stat -c '%s %y %z' "$slow_game")
start_shell "$WORK/slow"
type_line "$SLOW_SCAN_EDITOR; echo \"editor-exit=\$?\""
wait_for 'hilite file'
keys Enter
wait_for 'Searching for'
keys Down Down Down Enter
keys -l Sylwen
keys Enter
screen_text | grep -q 'Searching for' || fail "the scan ended before the keys were typed"
wait_for 'Character Class:' 400
expect_framed 3 "   Character Name:     Sylwen"
keys Escape
wait_for 'make selection'
expect_highlighted 'Edit Unit'
keys -l q
expect_terminal_restored
[[ $(stat -c '%s %y %z' "$slow_game") == "$slow_before" ]] || fail "the keys typed ahead wrote"
new_server

# PgDn split in two, in Edit Cities. With a wait long enough for any machine
# (ESCDELAY), the halves join however far apart they are sent.
start_shell
type_line "ESCDELAY=2000 $SGEDIT; echo \"editor-exit=\$?\""
wait_for 'hilite file'
keys Enter
wait_for 'make selection'
keys Down
wait_highlighted 'Edit Cities'
keys Enter
wait_for 'Editing - Life'
keys Escape
sleep 0.1
keys -l '[6~'
wait_for 'Editing - Death'
keys Escape
wait_for 'make selection'
keys -l q
expect_terminal_restored

# With the usual wait of 25 ms, a rest sent a fifth of a second later finds
# the Esc taken: Edit Cities is left, and the rest is dropped at the menu.
clear_screen
open_menu
keys Down
wait_highlighted 'Edit Cities'
keys Enter
wait_for 'Editing - Life'
keys Escape
sleep 0.2
keys -l '[6~'
wait_for 'make selection'
# A key after the rest shows that the rest was read: "Down" moves the
# selection, where a "6" would have ended the program.
keys Down
wait_highlighted 'Edit Resources'

# A mouse report and two window titles (ended by BEL and by ESC \) in the
# name field: only the letters typed around them are there.
keys Down
wait_highlighted 'Edit Unit'
keys Enter
wait_for 'Enter character name'
keys -l ab
keys -l $'\e[M !!'
keys -l $'\e]0;title\a'
keys -l $'\e]2;title\e\\'
keys -l cd
wait_for 'Enter character name +abcd'
expect_line 22 'Enter character name                    abcd'
keys BSpace BSpace BSpace BSpace
keys -l Sylwen
keys Enter
wait_for 'Character Class:'
keys Escape
wait_for 'make selection'

# Show Map's question with a "y" typed ahead of it, in the same burst as the
# Enter that asks it: only the "n" typed once it shows answers.
keys Up Up Up
wait_highlighted 'Show Map'
keys Enter y
wait_for 'Do you want to make the map visible\? \(Y/N\)'
keys n
wait_for 'make selection'

# A paste of 2000 letters at the menu: the first ends the program, the rest
# is dropped instead of landing on the shell's command line.
keys -l "$(printf 'a%.0s' {1..2000})"
expect_terminal_restored
mark="after-paste-$RANDOM"
type_line "echo $mark"
wait_for "^$mark\$"
list_changes
expect_changes ""
echo "PASS typed_keys"
