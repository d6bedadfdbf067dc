#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# sgedit.exe under Wine in an 80x25 tmux pane, on the demo saved games that
# sgedit-mkdemo.exe writes: the picker, GAME1.SAV opened, one save in each of
# the five editors, Esc back to the menu each time and the program ended;
# then exactly the bytes those saves own have changed, and the one backup of
# the run lies in its game's folder of %LOCALAPPDATA%\sgedit\backups;
# sgedit.exe DIR started elsewhere works on the same saved games; a second
# run's save, then --history lists the changes of both runs, also on the
# console, and --undo takes them back one by one to the file as it was, and
# refuses after the game saved. The saved-game directory is shown by its own
# name, the screen's colours are the PC's (light grey on black, light cyan on
# black highlighted), and the cursor is back after the program ended.
source "$(dirname "$0")/wine_lib.sh"

# What Windows programs call $WORK: Wine's Z: drive is the Linux root.
windows_work="Z:${WORK//\//\\}"
# Wine names the user's profile after the Linux user.
local_app_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
[[ -d "$local_app_data" ]] || fail "the Wine prefix has no $local_app_data"

# Back at the menu with the entry highlighted.
expect_menu_on() {
  wait_for 'make selection'
  wait_highlighted "$1"
}

rm -rf "$local_app_data/sgedit"
# The saved games in "savegame": a file system that ignores case finds it as
# "SAVEGAME", and the menu names it as the disk has it.
make_demo
mv "$WORK/SAVEGAME" "$WORK/savegame"
game="$WORK/savegame/GAME1.SAV"
cp "$game" "$WORK/pristine"
start_shell
open_menu
screen_text | grep -qF "Editing $windows_work\\savegame\\GAME1.SAV" ||
  fail "the menu does not name $windows_work\\savegame\\GAME1.SAV"

# Every colour named, none left to the terminal's defaults: plain text and the
# frame light grey on black (7 on 0), the highlight light cyan on black (the
# terminal's 14, the PC's 11).
wait_colours "Editing" 7/0
wait_colours "make selection" 7/0
wait_colours "╔" 7/0
wait_colours "Show Map" 14/0
wait_colours "Edit Cities" 7/0

# Show Map: N first, then Y.
keys Enter
wait_for 'Do you want to make the map visible\? \(Y/N\)'
keys n
expect_menu_on "Show Map"
cmp -s "$WORK/pristine" "$game" || fail "\"N\" to Show Map changed the file"
keys Enter
wait_for 'Do you want to make the map visible\? \(Y/N\)'
keys y
wait_for 'Map is now visible\.'
keys Space
expect_menu_on "Show Map"

# Edit Cities: Esc leaves unwritten; then Death's mage tower trains 12345.
keys Down
expect_menu_on "Edit Cities"
# The two entries redrawn, each in its colours.
wait_colours "Show Map" 7/0
wait_colours "Edit Cities" 14/0
keys Enter
wait_for 'Press <ESC> to exit or <S> to save\.'
expect_framed 4 "Editing - Life"
keys Escape
expect_menu_on "Edit Cities"
# PgDn split in two by a slow line (the sleeps are the split): Wine reports
# the Esc alone and the rest as characters. Soon after the Esc they are
# PgDn; a fifth of a second after it the Esc has left Edit Cities and the
# rest is dropped at the menu, where its "6" would have ended the program.
keys Enter
wait_for 'Editing - Life'
keys Escape
sleep 0.005
keys -l '[6~'
wait_for 'Editing - Death'
keys Escape
expect_menu_on "Edit Cities"
keys Enter
wait_for 'Editing - Life'
keys Escape
sleep 0.2
keys -l '[6~'
expect_menu_on "Edit Cities"
keys Enter
wait_for 'Press <ESC> to exit or <S> to save\.'
keys NPage
wait_for 'Editing - Death'
keys Right Down Down
wait_highlighted " 1555"
keys -l 12345
keys Enter
wait_for 'Are you sure you want to save changes\? \(Y/N\)'
keys y
expect_menu_on "Edit Cities"

# Edit Resources: Gold becomes 20500, and reads so afresh.
keys Down
expect_menu_on "Edit Resources"
keys Enter
wait_for 'Numbers over 9999 do not always display properly\.'
keys Up Up
wait_highlighted '12000'
keys -l 20500
keys Enter
wait_for 'Do you want to save changes\? \(Y/N\)'
keys y
expect_menu_on "Edit Resources"
keys Enter
wait_for "Gold: +20500"
keys Escape
expect_menu_on "Edit Resources"

# Edit Unit: Aldric to Chaos (Barbarian Warrior) with 77 hit points. A mouse
# report and a window title sent amid the name leave nothing in it.
keys Down
expect_menu_on "Edit Unit"
keys Enter
wait_for 'Enter character name'
keys -l Al
keys -l $'\e[M !!'
keys -l $'\e]0;title\a'
keys -l dric
keys Enter
wait_for 'Character Class:'
expect_framed 5 "   Character Class:    Human Warrior"
keys Down
wait_highlighted "Barbarian Warrior"
keys Left
wait_highlighted '> 40'
keys -l 77
keys Enter
wait_for 'Are you sure you want to save\? \(Y/N\)'
keys y
wait_for 'Not all changes will take place until after first battle\.'
keys Space
expect_menu_on "Edit Unit"

# Edit Artifacts: Aldric's Sword of Flames* becomes Thunderblade*.
keys Down
expect_menu_on "Edit Artifacts"
keys Enter
exchange_aldrics_sword
expect_menu_on "Edit Artifacts"

# Esc at the menu goes back to the picker, Esc there ends the program.
keys Escape
wait_for 'hilite file'
keys Escape
wait_for 'editor-exit=0'
[[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor is still hidden"
# The shell writes in the terminal's own colours again.
wait_colours "editor-exit=0" default/default

# sgedit.exe DIR from another folder: DIR the game's folder by its whole
# path, then its savegame folder by a relative one. The menu names the saved
# game as after a start in the game's folder.
mkdir "$WORK/elsewhere"
type_line "cd '$WORK/elsewhere'"
for dir in "$windows_work" '..\savegame'; do
  clear_screen
  start_editor "'$dir'"
  wait_for 'hilite file'
  keys Enter
  wait_for 'make selection'
  screen_text | grep -qF "Editing $windows_work\\savegame\\GAME1.SAV" ||
    fail "sgedit.exe $dir: the menu does not name $windows_work\\savegame\\GAME1.SAV"
  keys Escape
  wait_for 'hilite file'
  keys Escape
  wait_for 'editor-exit=0'
done
type_line "cd '$WORK'"

# A paste of 2000 letters at the menu: the first ends the program, the rest
# is dropped instead of landing on the shell's command line.
clear_screen
open_menu
keys -l "$(printf 'a%.0s' {1..2000})"
wait_for 'editor-exit=0'
mark="after-paste-$RANDOM"
type_line "echo $mark"
wait_for "^$mark\$"

list_changes
# The map: the first byte of each of its 16384 cells, 131108 to 196640, is
# now 255 (377 in cmp's octal); cmp -l counts from 1.
awk '{ offset = $1 - 1
       if (offset >= 131108 && offset <= 196640) {
         if ($3 != 377 || (offset - 131108) % 4 != 0) bad++
         map++
       } }
     END { if (map != 16384 || bad) { print map " map changes, " bad+0 " wrong"; exit 1 } }' \
  "$WORK/changes" || fail "Show Map changed other bytes"
awk '$1 - 1 < 131108 || $1 - 1 > 196640' "$WORK/changes" >"$WORK/other-changes"
mv "$WORK/other-changes" "$WORK/changes"
# The same bytes as the Linux tests of each editor (edit_*.sh) check.
first_building=217600
training=$((first_building + 112 * 15 + 81))
gold=$((256352 - 79))
{
  for g in 0 1 2 3 4 5 6 7; do echo "$((first_building + 112 * (4 * g + 2) + 20 + 1)) 2 1"; done
  printf '%d %o %o\n' $((training + 1)) $((1555 & 255)) $((12345 & 255))
  printf '%d %o %o\n' $((training + 2)) $((1555 >> 8)) $((12345 >> 8))
  printf '%d %o %o\n' $((gold + 1)) 0xE0 0x14
  printf '%d %o %o\n' $((gold + 2)) 0x2E 0x50
  echo "$((200000 - 52 + 1)) 35 53"
  echo "$((200000 - 48 + 1)) 50 115"
  echo "$((200000 + 60 + 1)) 252 241"
} | sort -n >"$WORK/expected"
expect_changes "$(cat "$WORK/expected")"

# One backup, of the file as it was before the run's first save.
backups=("$local_app_data"/sgedit/backups/*/GAME1.SAV.*)
((${#backups[@]} == 1)) && [[ -f "${backups[0]}" ]] ||
  fail "expected one backup in the game's folder of %LOCALAPPDATA%\\sgedit\\backups, found: ${backups[*]}"
cmp -s "$WORK/pristine" "${backups[0]}" || fail "the backup is not the file before the first save"

# The history across runs: a second run changes Gold once more. --history
# lists that change and the five of the first run, newest first, with their
# screens; six --undo take them back one at a time, giving back the file as
# the first run left it and then the file before it, byte for byte; a
# seventh finds nothing left. sgedit.exe is given the saved game by its
# Windows path.
cp "$game" "$WORK/after-first-run"
clear_screen
open_menu
keys Down Down
expect_menu_on "Edit Resources"
keys Enter
wait_for 'Numbers over 9999 do not always display properly\.'
keys Up Up
wait_highlighted '20500'
keys -l 32000
keys Enter
wait_for 'Do you want to save changes\? \(Y/N\)'
keys y
expect_menu_on "Edit Resources"
keys Escape
wait_for 'hilite file'
keys Escape
wait_for 'editor-exit=0'

# sgedit.exe with ARGS (shell words) from the pane's shell, its standard
# output in $WORK/out and its standard error in $WORK/err, each without the CR
# that Windows ends a line with; its exit status in ran. Files, not the
# console, so that the whole text is compared byte for byte: they get the
# UTF-8 the program writes.
run_in_pane() {
  clear_screen
  start_editor "$* >'$WORK/out.crlf' 2>'$WORK/err.crlf'"
  wait_for '^editor-exit=[0-9]+$'
  ran=$(screen_text | sed -n 's/^editor-exit=\([0-9]*\)$/\1/p')
  tr -d '\r' <"$WORK/out.crlf" >"$WORK/out"
  tr -d '\r' <"$WORK/err.crlf" >"$WORK/err"
}
windows_game="$windows_work\\savegame\\GAME1.SAV"
# The file's text with each time a change was made as TIME.
untimed() { sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/TIME/g' "$1"; }
# What each change says of itself, newest first.
changes=(
  'Edit Resources: Gold 20500 → 32000'
  'Edit Artifacts: Sword of Flames* → Thunderblade*'
  'Edit Unit: Aldric'
  'Edit Resources: Gold 12000 → 20500'
  'Edit Cities: 136 bytes'
  'Show Map: the map made visible'
)
expected="Changes of $windows_game, newest first:
  TIME  ${changes[0]}  the file as it is now"
for change in "${changes[@]:1}"; do expected+=$'\n'"  TIME  $change  the file changed since"; done
run_in_pane --history "'$windows_game'"
[[ $ran == 0 && ! -s "$WORK/err" && $(untimed "$WORK/out") == "$expected" ]] ||
  fail "--history exited $ran: $(cat "$WORK/out" "$WORK/err")"
# Windows takes a name in any case: the same history whatever case is typed.
tail -n +2 "$WORK/out" >"$WORK/history"
run_in_pane --history "'${windows_work,,}\\SAVEGAME\\game1.sav'"
tail -n +2 "$WORK/out" | cmp -s - "$WORK/history" ||
  fail "the history differs when the names are typed in another case: $(cat "$WORK/out")"
# Written to the console itself, the history shows the characters its text
# stands for: "→" as one arrow, not as a character for each of its bytes (as
# the C library's own writes to a console give).
clear_screen
start_editor "--history '$windows_game'"
wait_for '^editor-exit=[0-9]+$'
screen_text | grep -qF "  ${changes[0]}  the file as it is now" ||
  fail "--history on the console does not show \"${changes[0]}\": $(screen_text)"

for change in "${changes[@]}"; do
  run_in_pane --undo "'$windows_game'"
  [[ $ran == 0 && $(untimed "$WORK/out") == "Took back $change, made TIME; the file is now as it was before it." ]] ||
    fail "--undo of $change exited $ran: $(cat "$WORK/out" "$WORK/err")"
  [[ $change != "${changes[0]}" ]] || cmp -s "$WORK/after-first-run" "$game" ||
    fail "the first --undo did not give back the file as the first run left it"
done
cmp -s "$WORK/pristine" "$game" || fail "six --undo did not give back the file as it was"
run_in_pane --undo "'$windows_game'"
[[ $ran == 1 && ! -s "$WORK/out" &&
  $(cat "$WORK/err") == "sgedit: no change of $windows_game is left to take back; nothing was changed" ]] ||
  fail "a seventh --undo exited $ran: $(cat "$WORK/out" "$WORK/err")"
cmp -s "$WORK/pristine" "$game" || fail "the seventh --undo changed the file"

# The game saves after a change: --undo refuses and writes nothing.
clear_screen
open_menu
reveal_map
wait_for 'Map is now visible\.'
keys Space
expect_menu_on "Show Map"
keys Escape
wait_for 'hilite file'
keys Escape
wait_for 'editor-exit=0'
printf 'G' | dd of="$game" bs=1 seek=0 conv=notrunc status=none
cp "$game" "$WORK/saved"
run_in_pane --undo "'$windows_game'"
[[ $ran == 1 && ! -s "$WORK/out" && $(untimed "$WORK/err") == "sgedit: $windows_game has changed since \
${changes[5]}, made TIME; nothing was taken back (sgedit --restore $windows_game puts a whole backup back)" ]] ||
  fail "--undo after a game save exited $ran: $(cat "$WORK/out" "$WORK/err")"
cmp -s "$WORK/saved" "$game" || fail "--undo after a game save changed the file"

# A console too small from the start: the notice says how to quit, and
# Ctrl-C does. (Wine's console keeps the size the terminal had when it
# started, so an enlarged one cannot be seen here; and the next sgedit.exe
# started in the pane was seen to get that size too, so this one comes
# last.)
resize_pane 60 20
clear_screen
start_editor
wait_for 'Please enlarge it\. Press Ctrl-C to quit\.'
keys C-c
wait_for 'editor-exit='
[[ $(pane_format '#{cursor_flag}') == 1 ]] || fail "the cursor is hidden after Ctrl-C"

echo "PASS windows_editors"
