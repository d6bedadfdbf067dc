#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The history of the editor's changes across runs, and --undo taking them
# back one at a time: Show Map in one run, an artifact exchanged in the
# next; --history lists both with their screens, two --undo give back the
# file as it was byte for byte, a third says nothing is left; a game save
# after a change makes --undo refuse and leave the file alone.
source "$(dirname "$0")/lib.sh"

# From the menu: Show Map made, then the program ended.
reveal_map_and_end() {
  reveal_map
  wait_for 'Map is now visible\.'
  keys Space
  wait_for 'make selection'
  keys Escape Escape
  wait_for 'editor-exit=0'
}

open_demo_game
reveal_map_and_end
cp "$game" "$WORK/revealed"

clear_screen
open_menu
keys Down Down Down Down
wait_highlighted "Edit Artifacts"
keys Enter
exchange_aldrics_sword
wait_for 'make selection'
keys Escape Escape
wait_for 'editor-exit=0'

# As the editor's shell runs them: the same home, no other state directory.
history() { env -u XDG_STATE_HOME HOME="$WORK" "$SGEDIT" --history "$game"; }
undo() { env -u XDG_STATE_HOME HOME="$WORK" "$SGEDIT" --undo "$game"; }
stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'
history >"$WORK/history" || fail "--history failed"
grep -Eq "^  $stamp  Edit Artifacts: Sword of Flames\* → Thunderblade\*  the file as it is now\$" \
  "$WORK/history" || fail "the history lacks the artifact: $(cat "$WORK/history")"
grep -Eq "^  $stamp  Show Map: the map made visible  the file changed since\$" "$WORK/history" ||
  fail "the history lacks Show Map: $(cat "$WORK/history")"

undo >"$WORK/out" || fail "the first --undo failed: $(cat "$WORK/out")"
grep -Eq "^Took back Edit Artifacts: Sword of Flames\* → Thunderblade\*, made $stamp; the file is now as it was before it\.\$" \
  "$WORK/out" || fail "the first --undo said: $(cat "$WORK/out")"
cmp -s "$WORK/revealed" "$game" || fail "the first --undo did not give back the revealed map"
undo >"$WORK/out" || fail "the second --undo failed"
cmp -s "$WORK/pristine" "$game" || fail "two --undo did not give back the file as it was"
set +e
undo >"$WORK/out" 2>"$WORK/err"
[[ $? == 1 && ! -s "$WORK/out" ]] || fail "a third --undo must fail"
set -e
grep -q "is left to take back; nothing was changed" "$WORK/err" || fail "the third said: $(cat "$WORK/err")"
cmp -s "$WORK/pristine" "$game" || fail "the third --undo changed the file"

# The game saves after a change: --undo refuses and writes nothing.
clear_screen
open_menu
reveal_map_and_end
printf 'G' | dd of="$game" bs=1 seek=0 conv=notrunc status=none
cp "$game" "$WORK/saved"
set +e
undo >"$WORK/out" 2>"$WORK/err"
[[ $? == 1 ]] || fail "--undo after a game save must fail"
set -e
grep -q "has changed since Show Map: the map made visible, made .*; nothing was taken back (sgedit --restore .* puts a whole backup back)" \
  "$WORK/err" || fail "--undo after a game save said: $(cat "$WORK/err")"
cmp -s "$WORK/saved" "$game" || fail "--undo after a game save changed the file"
echo "PASS history_undo"
