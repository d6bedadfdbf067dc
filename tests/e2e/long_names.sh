#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Long file names and paths stay inside their room: in the picker a name is
# cut before the second column or the frame's side with a right-pointing
# arrow; the path line of every screen that names the open file, the message
# of a file that cannot be opened and that of an empty directory keep the
# path's end (the file's name), with a left-pointing arrow where its start
# was cut.
source "$(dirname "$0")/lib.sh"

make_demo
dir="$WORK/$(printf 'd%.0s' {1..70})/deeper"
mkdir -p "$dir/SAVEGAME"
first=$(printf 'A%.0s' {1..60})
second=$(printf 'C%.0s' {1..70})
for name in "$first" "$second" B{01..17}.SAV; do cp "$WORK/SAVEGAME/GAME1.SAV" "$dir/SAVEGAME/$name"; done

start_shell "$dir"
start_editor
wait_for 'hilite file'
# Name 1 and name 19 share row 2; name 2 stands below name 1.
expect_line 1 "╔$(printf '═%.0s' {1..78})╗"
expect_framed 2 "   $(printf 'A%.0s' {1..39})► $(printf 'C%.0s' {1..33})►"
expect_framed 3 "   B01.SAV"
expect_highlighted 'AAAA'

# A name that vanished since the listing is named, cut at its start, on the
# message row.
rm "$dir/SAVEGAME/$second"
keys Right
wait_highlighted 'CCCC'
keys Enter
wait_for 'Could not open'
expect_line 22 "Could not open ◄${second: -63}:"
keys Enter
wait_for 'hilite file'
wait_highlighted 'AAAA'

keys Enter
wait_for 'make selection'
expect_path_on_every_screen "$dir/SAVEGAME/$first"

# "Edit New File" on an emptied directory: the message row runs to column 80.
rm -f "$dir/SAVEGAME/"*
keys Down
wait_highlighted 'Edit New File'
keys Enter
wait_for 'I could find no files'
expect_line 22 "    I could find no files in ◄${dir: -40}/SAVEGAME/"
keys Enter
wait_for 'make selection'
keys Escape Escape
expect_terminal_restored
echo "PASS long_names"
