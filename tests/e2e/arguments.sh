#!/usr/bin/env bash
# The command line: --help, --version, a wrong argument, and no terminal.
source "$(dirname "$0")/lib.sh"

"$SGEDIT" --help | grep -q 'sgedit' || fail "--help printed nothing useful"
"$SGEDIT" --version | grep -Eq '^sgedit [0-9]+\.[0-9]+' || fail "--version"
set +e
"$SGEDIT" --bogus 2>"$WORK/err" >/dev/null
[[ $? == 2 ]] || fail "a wrong argument must exit 2"
[[ $(wc -l <"$WORK/err") == 1 ]] || fail "a wrong argument must print one line"
"$SGEDIT" </dev/null >"$WORK/out" 2>"$WORK/err"
[[ $? == 1 ]] || fail "without a terminal the editor must exit 1"
set -e
[[ -s "$WORK/err" && ! -s "$WORK/out" ]] || fail "without a terminal: a message on stderr only"
echo "PASS arguments"
