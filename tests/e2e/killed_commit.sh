#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A commit cut short by kill -9 is undone the next time the file is opened,
# and one killed once every byte landed is kept: Edit Cities (several
# writes: the building levels lie before the city records) and Show Map (one
# write of all cells) on a disk slowed down after each write to the saved
# game, killed while a commit waits on it. The next run says so, and the
# file is byte for byte as before the commit, or as the whole change left it.
source "$(dirname "$0")/lib.sh"
: "${SLOW_EDITOR:?path of the slowed-down editor}"

make_demo
game="$WORK/SAVEGAME/GAME1.SAV"
cp "$game" "$WORK/pristine"
start_shell

# Starts the slowed-down editor at GAME1.SAV's menu, runs the keys up to a
# save question's "Y", and kills the editor while the commit writes.
kill_during_commit() {
  SGEDIT=$SLOW_EDITOR open_menu
  "$@"
  # The first write that changes the file stalls for seconds: the kill comes
  # once the file has changed, however long the backup and the journal took.
  local tries
  for ((tries = 0; tries < 200; tries++)); do
    cmp -s "$WORK/pristine" "$game" || break
    sleep 0.05
  done
  # Only this terminal's editor: other runs of the tests may be killing theirs.
  kill -KILL "$(SGEDIT=$SLOW_EDITOR editor_pid)" || fail "no editor to kill"
  wait_for 'editor-exit=137'
  cmp -s "$WORK/pristine" "$game" && fail "the commit wrote nothing before it was killed"
  ls "$WORK/.local/state/sgedit/journal/"*.journal >/dev/null || fail "no journal was left"
}

edit_cities() {
  keys Down
  wait_highlighted 'Edit Cities'
  keys Enter
  wait_for 'Press <ESC> to exit or <S> to save\.'
  keys -l 2
  keys Enter
  wait_for 'Are you sure you want to save changes\? \(Y/N\)'
  keys y
}

# Each edit, what the next open says, and whether the file is then as it was
# before the commit (pristine) or as the killed commit left it.
for case in "edit_cities:An unfinished change from an earlier run was undone\\.:pristine" \
  "reveal_map:A change from an earlier run was found whole in the saved game; it was kept\\.:killed"; do
  IFS=: read -r edit message expected <<<"$case"
  clear_screen
  kill_during_commit "$edit"
  cp "$game" "$WORK/killed"
  clear_screen
  start_editor
  wait_for 'hilite file'
  keys Enter
  wait_for "$message"
  expect_line 23 "Press any key to continue"
  keys Space
  wait_for 'make selection'
  keys Escape Escape
  wait_for 'editor-exit=0'
  cmp -s "$WORK/$expected" "$game" || fail "$edit: the file is not as it was $expected"
  if ls "$WORK/.local/state/sgedit/journal/"*.journal >/dev/null 2>&1; then
    fail "$edit: the journal stayed after the repair"
  fi
  cp "$WORK/pristine" "$game"
done
echo "PASS killed_commit"
