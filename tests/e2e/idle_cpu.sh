#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Waiting for a key costs no CPU time: over two seconds an editor waiting at
# the menu, and others waiting in the picker, in the name field of "Edit
# Unit", on the city screen and behind the request to enlarge the terminal,
# each use under 2% of a core.
source "$(dirname "$0")/lib.sh"

make_demo
start_shell

# User plus system time of process PID so far, in clock ticks. The fields
# after the command name, which may hold blanks, start with the state
# (field 3); utime and stime are fields 14 and 15.
cpu_ticks() {
  local fields
  fields=$(sed 's/.*) //' "/proc/$1/stat") || fail "no process $1"
  awk '{ print $12 + $13 }' <<<"$fields"
}

# Each waiting editor in a window of its own: PLACE:PID.
waiting=()
for place in menu picker name_field city_screen too_small; do
  [[ $place == menu ]] || start_window
  case $place in
    menu) open_menu ;;
    picker)
      start_editor
      wait_for 'hilite file'
      ;;
    name_field)
      open_menu
      open_name_field
      ;;
    city_screen)
      open_menu
      keys Down
      wait_highlighted 'Edit Cities'
      keys Enter
      wait_for 'Editing - '
      ;;
    too_small)
      open_menu
      resize_pane 60 20
      wait_for 'Please enlarge'
      ;;
  esac
  pid=$(editor_pid) || fail "no editor in the $place"
  waiting+=("$place:$pid")
done

# EPOCHREALTIME and awk both take a decimal point.
export LC_NUMERIC=C
ticks_per_second=$(getconf CLK_TCK)
declare -A before
for entry in "${waiting[@]}"; do before[$entry]=$(cpu_ticks "${entry#*:}"); done
start=$EPOCHREALTIME
sleep 2
elapsed=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { print b - a }')
for entry in "${waiting[@]}"; do
  used=$(($(cpu_ticks "${entry#*:}") - before[$entry]))
  percent=$(awk -v t="$used" -v hz="$ticks_per_second" -v s="$elapsed" \
    'BEGIN { printf "%.1f", 100 * t / hz / s }')
  awk -v p="$percent" 'BEGIN { exit !(p < 2) }' ||
    fail "waiting in the ${entry%%:*} the editor used $percent% of a core ($used ticks in ${elapsed}s)"
done
echo "PASS idle_cpu"
