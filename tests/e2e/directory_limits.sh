#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The limits of the SAVEGAME directory: of more than 36 saved games the first
# 36 in byte order are offered, and row 24 says how many more there are; a
# working directory longer than the system's limit for a path gives the
# system's reason, not "I could find no files".
source "$(dirname "$0")/lib.sh"

make_demo
many="$WORK/many"
mkdir -p "$many/SAVEGAME"
for k in {1..40}; do cp "$WORK/SAVEGAME/GAME1.SAV" "$many/SAVEGAME/SAVE$k"; done

start_shell "$many"
start_editor
wait_for 'hilite file'
# SAVE1, SAVE10-SAVE19, SAVE2, SAVE20-SAVE29, SAVE3, ... SAVE40, SAVE5.
expect_framed 2 "   SAVE1$(pad '' 36)SAVE26"
expect_framed 3 "   SAVE10$(pad '' 35)SAVE27"
expect_framed 12 "   SAVE19$(pad '' 35)SAVE35"
expect_framed 13 "   SAVE2$(pad '' 36)SAVE36"
expect_framed 19 "   SAVE25$(pad '' 35)SAVE5"
expect_line 24 "4 more files are not listed."
keys Escape
expect_terminal_restored

# 24 levels of 200 letters, entered one at a time.
level=$(printf 'd%.0s' {1..200})
(
  cd "$WORK"
  for _ in {1..24}; do mkdir "$level" && cd "$level"; done
  mkdir SAVEGAME
  cp "$WORK/SAVEGAME/GAME1.SAV" SAVEGAME/
)
clear_screen
type_line "cd '$WORK'; for _ in {1..24}; do cd '$level'; done"
start_editor
wait_for 'I could not read'
expect_line 22 "    I could not read ◄$(printf 'd%.0s' {1..48})/SAVEGAME/"
expect_line 23 "    File name too long."
expect_line 24 "    Press any key to continue"
keys Enter
wait_for 'make selection'
keys Escape
wait_for 'hilite file'
keys Escape
expect_terminal_restored
echo "PASS directory_limits"
