#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Ctrl-C and a termination signal end the editor like "Exit" does and give
# the terminal back; a plain key at the menu ends it too.
source "$(dirname "$0")/lib.sh"

make_demo
start_shell

open_menu
keys C-c
expect_terminal_restored

keys C-l
type_line clear
open_menu
keys q
expect_terminal_restored
screen_text | grep -q 'editor-exit=0' || fail "a plain key at the menu must end the editor normally"

for signal in TERM HUP INT; do
  type_line clear
  start_editor
  wait_for 'hilite file'
  kill "-$signal" "$(editor_pid)" || fail "no editor to signal"
  expect_terminal_restored
done
echo "PASS quit_keys"
