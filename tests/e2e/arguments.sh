#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The command line: --help, --version, wrong arguments, and no terminal.
source "$(dirname "$0")/lib.sh"

# --help tells what the program does, in lines that fit the terminal, and
# names no key that no screen uses.
help=$("$SGEDIT" --help)
for text in 'usage: sgedit [DIR' SAVEGAME 'Show Map' 'Edit Cities' 'Edit Resources' 'Edit Unit' \
  'Edit Artifacts' 'Edit New File' 'only in place' "thieves' guild level" 'after a Y' Ctrl-C; do
  [[ $help == *"$text"* ]] || fail "--help does not mention '$text'"
done
[[ $help != *Home* && $help != *End\ * ]] || fail "--help names Home or End"
(($(wc -L <<<"$help") <= 80)) || fail "--help has lines wider than 80 columns"
"$SGEDIT" --version | grep -Eq '^sgedit [0-9]+\.[0-9]+' || fail "--version"
set +e
# A wrong command line: what was wrong, then the usage (three lines), exit 2. An
# argument repeated in the message has its control bytes escaped.
for wrong in "foo bar:unexpected argument 'bar'" "--bogus:unknown option '--bogus'" \
  "--help --version:'--version' cannot be combined with '--help'" \
  "foo --check A.SAV:'--check' cannot be combined with 'foo'" \
  "-:'-' names no directory; write ./- for one called -" \
  $'-\e[2J:unknown option \'-\\x1B[2J\''; do
  read -ra words <<<"${wrong%%:*}"
  "$SGEDIT" "${words[@]}" 2>"$WORK/err" >"$WORK/out"
  [[ $? == 2 ]] || fail "${wrong%%:*}: a wrong command line must exit 2"
  [[ ! -s "$WORK/out" && $(<"$WORK/err") == "sgedit: ${wrong#*:}"$'\nusage: sgedit '* &&
    $(wc -l <"$WORK/err") == 4 ]] || fail "${wrong%%:*}: the message is '$(<"$WORK/err")'"
done
"$SGEDIT" </dev/null >"$WORK/out" 2>"$WORK/err"
[[ $? == 1 ]] || fail "without a terminal the editor must exit 1"
set -e
[[ -s "$WORK/err" && ! -s "$WORK/out" ]] || fail "without a terminal: a message on stderr only"
echo "PASS arguments"
