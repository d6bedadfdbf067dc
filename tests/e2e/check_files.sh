#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# `sgedit --check` as a script calls it: the exit status says whether every
# file was accepted (0), one was not or could not be read (1), or the command
# line was wrong (2); a file nobody may write is checked all the same and left
# exactly as it was; both forms give the version; --json is one valid
# document; no control byte of a file name reaches the output.
source "$(dirname "$0")/lib.sh"

make_demo
games="$WORK/SAVEGAME"
good="$games/GAME1.SAV"
broken="$games/UNTAGGED.SAV"

# Runs the check with the arguments; its output goes to $WORK/out, and
# expect_status STATUS ARGS... fails unless it exits with STATUS.
expect_status() {
  local wanted=$1 status=0
  shift
  XDG_STATE_HOME="$WORK/state" "$SGEDIT" --check "$@" >"$WORK/out" 2>"$WORK/err" </dev/null || status=$?
  [[ $status == "$wanted" ]] || fail "--check $* exited with $status, not $wanted: $(cat "$WORK/out" "$WORK/err")"
}

expect_status 0 "$good"
grep -qx "$good: accepted" "$WORK/out" || fail "no verdict: $(cat "$WORK/out")"
# The report starts with the program's version, as --version gives it.
version=$("$SGEDIT" --version)
[[ $(head -n 1 "$WORK/out") == "$version" ]] || fail "the report does not start with '$version'"
expect_status 1 "$good" "$broken"
grep -qx "$broken: rejected: File does not have correct structure." "$WORK/out" ||
  fail "no rejection: $(cat "$WORK/out")"
expect_status 1 "$good" "$WORK/missing.SAV"
expect_status 1 "$games"
expect_status 2
expect_status 2 --json
expect_status 2 "$good" --verbose
grep -qF 'usage: sgedit [DIR | --help | --version | --check FILE... [--json] |' "$WORK/err" || fail "no usage line: $(cat "$WORK/err")"

# Read-only for its user: as root, the check runs as nobody, for whom the
# root-owned file is read-only too. nobody may not be able to reach the
# checkout (a clone in root's home), so it runs a copy of the editor in the
# work directory, which it can enter.
chmod 0444 "$good"
run_as=()
checker=$SGEDIT
if [[ $(id -u) == 0 ]]; then
  chmod 0755 "$WORK" "$games"
  mkdir -m 0755 "$WORK/bin"
  cp "$SGEDIT" "$WORK/bin/sgedit"
  checker=$WORK/bin/sgedit
  run_as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
before=$(stat -c '%s %Y %Z' "$good")
cp "$good" "$WORK/copy"
status=0
"${run_as[@]}" env XDG_STATE_HOME="$WORK/state" "$checker" --check "$good" >"$WORK/out" 2>&1 || status=$?
[[ $status == 0 ]] || fail "a read-only file was not checked ($status): $(cat "$WORK/out")"
grep -qx "$good: accepted" "$WORK/out" || fail "no verdict on the read-only file: $(cat "$WORK/out")"
[[ $(stat -c '%s %Y %Z' "$good") == "$before" ]] && cmp -s "$good" "$WORK/copy" ||
  fail "the check touched the file"

# One JSON document for all files, names escaped.
evil="$games/"$'EVIL\e[2J\a.SAV'
cp "$WORK/copy" "$evil"
expect_status 1 --json "$good" "$broken" "$evil"
jq -e --arg version "${version#sgedit }" '.version == $version and .all_accepted == false and (.files | length) == 3 and .files[0].accepted
  and (.files[1].rejection.missing_tag == "LS_USE") and (.files[2].file | endswith("EVIL\\x1B[2J\\x07.SAV"))' \
  "$WORK/out" >/dev/null || fail "unexpected JSON: $(cat "$WORK/out")"
expect_status 0 "$evil"
! grep -q $'\e' "$WORK/out" || fail "an escape byte reached the output"
grep -qF 'EVIL\x1B[2J\x07.SAV: accepted' "$WORK/out" || fail "the name is not escaped: $(cat -v "$WORK/out")"
echo "PASS check_files"
