#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# MAN_PAGE renders without a single warning from groff (all warnings on) or
# from mandoc's checker (down to its style notes).
set -uo pipefail
page=$1
status=0
report() {
  local tool=$1 output=$2
  if [[ -n $output ]]; then
    echo "$tool warns about $page:"
    echo "$output"
    status=1
  fi
}
report groff "$(groff -man -ww -z "$page" 2>&1)"
report mandoc "$(mandoc -Tlint "$page" 2>&1)"
[[ $status == 0 ]] && echo "PASS man_page"
exit $status
