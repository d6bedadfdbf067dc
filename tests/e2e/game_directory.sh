#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `sgedit DIR` started in another directory: DIR the game's directory (a
# relative name) or a SAVEGAME directory (an absolute one). The picker lists
# that SAVEGAME, every screen names the saved game by its whole path, a
# change is backed up in the game's own folder of the state directory, and
# Edit New File lists the same directory again. A DIR that cannot be used is
# refused with exit status 2 before the terminal is taken.
source "$(dirname "$0")/lib.sh"

"$MKDEMO" "$WORK/game" >/dev/null
mkdir "$WORK/elsewhere"
game="$WORK/game/SAVEGAME/GAME1.SAV"
cp "$game" "$WORK/pristine"
# The paths as the system reports a current directory: every link resolved.
shown="$(cd -P "$WORK" && pwd)/game/SAVEGAME/GAME1.SAV"

start_shell "$WORK/elsewhere"
start_editor ../game
wait_for 'hilite file'
expect_framed 2 "   GAME1.SAV"
keys Enter
wait_for 'make selection'
expect_path_on_every_screen "$shown"
# Show Map, the first change of the run, takes the backup.
keys Up Up Up Up
wait_highlighted 'Show Map'
reveal_map
wait_for 'Map is now visible\.'
keys Space
wait_for 'make selection'
keys Escape
wait_for 'hilite file'
keys Escape
expect_terminal_restored
screen_text | grep -q 'editor-exit=0' || fail "the editor did not exit with 0"
cmp -s "$WORK/pristine" "$game" && fail "Show Map did not change $game"
backups=("$WORK"/.local/state/sgedit/backups/game-SAVEGAME-*/GAME1.SAV.*)
((${#backups[@]} == 1)) && [[ -f "${backups[0]}" ]] ||
  fail "expected one backup in the game's folder, found: $(ls -R "$WORK/.local/state/sgedit")"
cmp -s "$WORK/pristine" "${backups[0]}" || fail "the backup is not the file before the change"

# The SAVEGAME directory itself.
clear_screen
start_editor "'$WORK/game/SAVEGAME'"
wait_for 'hilite file'
expect_framed 2 "   GAME1.SAV"
keys Enter
wait_for 'make selection'
expect_framed 2 "Editing $(path_in "$shown" 70)"
keys Escape
wait_for 'hilite file'
keys Escape
expect_terminal_restored

# One named beside another spelling, which the lookup in the game's directory
# would choose: it is listed, also again by Edit New File.
mkdir "$WORK/game/SaveGame"
cp "$WORK/pristine" "$WORK/game/SaveGame/COPY.SAV"
clear_screen
start_editor "'$WORK/game/SaveGame'"
wait_for 'hilite file'
expect_framed 2 "   COPY.SAV"
keys Enter
wait_for 'make selection'
expect_framed 2 "Editing $(path_in "${shown%/SAVEGAME/*}/SaveGame/COPY.SAV" 70)"
keys Up Up
wait_highlighted 'Edit New File'
keys Enter
wait_for 'hilite file'
expect_framed 2 "   COPY.SAV"
expect_framed 3 ""
keys Escape
expect_terminal_restored

# Refused: what is wrong with DIR, named as given, on standard error alone.
cd "$WORK/elsewhere"
: >a-file
set +e
for wrong in "nowhere:'nowhere' does not exist" "a-file:'a-file' is not a directory" \
  ".:'.' holds no SAVEGAME directory, nor is it one" \
  $'\e[2J:\'\\x1B[2J\' does not exist'; do
  "$SGEDIT" "${wrong%%:*}" </dev/null >"$WORK/out" 2>"$WORK/err"
  [[ $? == 2 ]] || fail "${wrong%%:*}: a directory that cannot be used must exit 2"
  [[ ! -s "$WORK/out" && $(<"$WORK/err") == "sgedit: ${wrong#*:}" ]] ||
    fail "${wrong%%:*}: the message is '$(<"$WORK/err")'"
done
set -e
echo "PASS game_directory"
