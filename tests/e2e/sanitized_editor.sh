#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The editor built with AddressSanitizer and UndefinedBehaviorSanitizer, on
# the paths the unit tests cannot take: started, a saved game opened, one
# commit, Exit; then started again and ended by Ctrl-C. The first report
# stops the editor (halt_on_error) and fails the test, showing the report.
source "$(dirname "$0")/lib.sh"

# The reports go to files rather than over the editor's screen.
export ASAN_OPTIONS="halt_on_error=1:log_path=$WORK/sanitizer"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$WORK/sanitizer"

expect_no_reports() {
  local report
  for report in "$WORK"/sanitizer.*; do
    [[ -e "$report" ]] || continue
    cat "$report" >&2
    fail "the sanitizers reported $1"
  done
}

open_demo_game
reveal_map
wait_for 'Map is now visible\.'
keys Space
wait_for 'make selection'
keys Up
wait_highlighted 'Exit'
keys Enter
wait_for 'editor-exit='
expect_no_reports "from the start to Exit"
expect_sane_terminal
screen_text | grep -q 'editor-exit=0' || fail "Exit did not end the editor normally"
cmp -s "$WORK/pristine" "$game" && fail "the commit changed nothing"

clear_screen
start_editor
wait_for 'hilite file'
keys C-c
wait_for 'editor-exit='
expect_no_reports "at Ctrl-C"
expect_sane_terminal
echo "PASS sanitized_editor"
