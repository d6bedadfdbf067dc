#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SIGINT, SIGTERM, SIGHUP and Ctrl-C end the editor wherever it waits for a
# key (the picker is left to quit_keys.sh): it exits as "Exit" does, with 0,
# leaves the saved game as it was and gives the terminal back. A terminal that
# goes away ends the editor too, also when it ignores SIGHUP.
source "$(dirname "$0")/lib.sh"

make_demo
game="$WORK/SAVEGAME/GAME1.SAV"
cp "$game" "$WORK/pristine"

# Starts the editor and brings it to PLACE, where it waits for a key.
reach() {
  case $1 in
    menu) open_menu ;;
    name_field)
      open_menu
      open_name_field
      keys -l Ald
      wait_for 'Ald'
      ;;
    unit_screen) open_unit_screen ;;
    # The hit points typed, the change not yet confirmed: a quit must not
    # write it.
    save_question)
      open_unit_screen
      keys Down Left
      wait_highlighted '> 40'
      keys -l 77
      keys Enter
      wait_for 'Are you sure you want to save\? \(Y/N\)'
      ;;
    too_small)
      open_menu
      resize_pane 60 20
      wait_for 'Please enlarge it\.'
      ;;
    *) fail "no such place: $1" ;;
  esac
}

# PLACE: the ways to quit tried there. Every signal is tried at the menu; every
# other place takes one of them and Ctrl-C, which arrives as a key.
start_shell
for entry in 'menu:SIGINT SIGTERM SIGHUP C-c' 'name_field:SIGTERM C-c' 'unit_screen:SIGHUP C-c' \
  'save_question:SIGINT C-c' 'too_small:SIGTERM SIGHUP C-c'; do
  place=${entry%%:*}
  for quit in ${entry#*:}; do
    clear_screen
    reach "$place"
    if [[ $quit == SIG* ]]; then
      kill "-${quit#SIG}" "$(editor_pid)" || fail "no editor to signal at $place"
    else
      keys "$quit"
    fi
    expect_terminal_restored
    [[ $(screen_text) == *editor-exit=0* ]] || fail "$quit at $place: the exit code is not 0"
    cmp -s "$WORK/pristine" "$game" || fail "$quit at $place changed the saved game"
    [[ $place != too_small ]] || resize_pane 80 25
  done
done

# The window is closed under the editor. With SIGHUP ignored only the hung-up
# terminal itself can tell the editor to end.
home_pane=$(pane_format '#{pane_id}')
for launch in "$SGEDIT" "(trap '' HUP; exec \"$SGEDIT\")"; do
  start_window
  type_line "$launch"
  wait_for 'hilite file'
  pid=$(editor_pid) || fail "no editor started by: $launch"
  if [[ $launch == *trap* ]]; then
    # SigIgn is a hexadecimal mask; bit 0 is SIGHUP.
    ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$pid/status")
    ((0x$ignored & 1)) || fail "the editor was meant to ignore SIGHUP"
  fi
  "${TMUX_CMD[@]}" kill-window -t "$PANE"
  PANE=$home_pane
  # Gone, or a zombie nobody has reaped yet: either way it has ended.
  state=''
  for ((i = 0; i < 40; i++)); do
    state=$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null || true)
    [[ -n $state && $state != Z ]] || break
    sleep 0.05
  done
  if [[ -n $state && $state != Z ]]; then
    kill -KILL "$pid" 2>/dev/null || true
    fail "the editor ($launch) still runs (state $state) after its terminal went away"
  fi
done
echo "PASS signals"
