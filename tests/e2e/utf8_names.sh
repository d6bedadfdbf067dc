#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A file name that is UTF-8 shows its letters (code page 437 has Ü, ï and é;
# it has no €, shown as "?"); a name that is not UTF-8 (Latin-1 "été") shows
# its bytes' code page 437 glyphs. Each one opens by its real name, and every
# screen that names the open file shows it so; so does the message of a file
# that vanished since the listing.
source "$(dirname "$0")/lib.sh"

make_demo
dir="$WORK/game"
mkdir -p "$dir/SAVEGAME"
names=(GAME.SAV 'Ünïcode é.SAV' '€uro.SAV' $'\xe9t\xe9.SAV')
for name in "${names[@]}"; do
  cp "$WORK/SAVEGAME/GAME1.SAV" "$dir/SAVEGAME/$name"
done

start_shell "$dir"
start_editor
wait_for 'hilite file'
# In byte order: Ü is C3 9C, € E2 82 AC, the Latin-1 é E9 (Θ in code page 437).
shown=('GAME.SAV' 'Ünïcode é.SAV' '?uro.SAV' 'ΘtΘ.SAV')
for n in 0 1 2 3; do expect_framed $((n + 2)) "   ${shown[n]}"; done

# (The helpers of lib.sh count with i.)
rm "$dir/SAVEGAME/${names[1]}"
keys Down
wait_highlighted "${shown[1]}"
keys Enter
wait_for 'Could not open'
expect_line 22 "Could not open ${shown[1]}:"
keys Enter
wait_for 'hilite file'
cp "$WORK/SAVEGAME/GAME1.SAV" "$dir/SAVEGAME/${names[1]}"

for n in 1 2 3; do
  wait_highlighted 'GAME.SAV'
  for ((k = 0; k < n; k++)); do keys Down; done
  wait_highlighted "${shown[n]}"
  keys Enter
  wait_for 'make selection'
  expect_path_on_every_screen "$dir/SAVEGAME/${shown[n]}"
  keys Escape
  wait_for 'hilite file'
done
keys Escape
expect_terminal_restored
echo "PASS utf8_names"
