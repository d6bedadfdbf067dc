#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Output that cannot be written is a failure. Every command that prints, with
# its standard output on a full device, closed, or a pipe nobody reads any
# more, exits 1 and says "sgedit: write error: REASON" on standard error; on
# Linux a pipe nobody reads ends it by SIGPIPE, as any other command, unless
# SIGPIPE is ignored. Printed to a file, the same command exits 0 and says
# nothing on standard error. The editor, which prints nothing there, only
# says that it needs a terminal, whatever standard output is.
#
# With WINE set (the wine64 launcher; WINEPREFIX too, its wineserver already
# running), SGEDIT and MKDEMO are the .exe files and run under Wine; the
# reasons are then Windows' own texts.
# --restore needs a backup, which only the editor makes: it is run on Linux
# alone.
source "$(dirname "$0")/lib.sh"

if [[ -n ${WINE:-} ]]; then
  : "${WINEPREFIX:?the Wine prefix}"
  export WINEPREFIX WINEDEBUG=-all
  program=("$WINE" "$SGEDIT")
  make_demo() { "$WINE" "$MKDEMO" "Z:$WORK" >/dev/null; }
  # What sgedit.exe calls a Linux path: Wine's Z: drive is the Linux root.
  path_of() { printf 'Z:%s' "${1//\//\\}"; }
  # Each way standard output can fail, and the reason it must give: a pattern
  # of Windows' own text (Wine words it its own way), never the C library's
  # ("No space left on device", "Bad file descriptor", "Invalid argument").
  ways=("full:*[Dd]isk*" "closed:*[Hh]andle*" "unread:*[Pp]ipe*")
else
  program=("$SGEDIT")
  path_of() { printf '%s' "$1"; }
  # Each way standard output can fail, and the reason it must give; none where
  # SIGPIPE ends the program.
  ways=("full:No space left on device" "closed:Bad file descriptor" "unread:Broken pipe"
    "unread-sigpipe:")
fi

make_demo
game=$(path_of "$WORK/SAVEGAME/GAME1.SAV")
other=$(path_of "$WORK/SAVEGAME/GAME2.SAV")
# The state directory of the runs below, and of the editor in its pane.
export HOME=$WORK
unset XDG_STATE_HOME

# Each case: its name, and whether it prints on standard output.
cases=(version:prints help:prints check:prints json:prints backups:prints editor:silent)
if [[ -z ${WINE:-} ]]; then
  cases+=(restore:prints)
  # One backup of GAME1.SAV, for --restore to put back: the map shown once.
  start_shell
  open_menu
  reveal_map
  wait_for 'Map is now visible\.'
  keys Space
  wait_for 'make selection'
  keys Escape
  wait_for 'hilite file'
  keys Escape
  wait_for 'editor-exit=0'
fi

# The arguments of a case, in args.
arguments_of() {
  case $1 in
    version) args=(--version) ;;
    help) args=(--help) ;;
    check) args=(--check "$game") ;;
    # A report longer than any buffer of the C library: a write fails before
    # the last one, and its reason must still be told.
    json) args=(--check --json "$game" "$other" "$game" "$other") ;;
    backups) args=(--backups "$game") ;;
    restore) args=(--restore "$game") ;;
    editor) args=() ;;
  esac
}

# A pipe whose reader is gone: a FIFO opened for reading and writing (so that
# neither open waits), then for writing, and its reader closed.
mkfifo "$WORK/fifo"
exec 3<>"$WORK/fifo" 4>"$WORK/fifo"
exec 3<&-

# Runs the program with args, its standard output as the way names it and
# standard error to $WORK/err; the exit status in status.
run_with_output() {
  status=0
  case $1 in
    file) "${program[@]}" "${args[@]}" >"$WORK/out" ;;
    full) "${program[@]}" "${args[@]}" >/dev/full ;;
    closed) "${program[@]}" "${args[@]}" >&- ;;
    unread) env --ignore-signal=PIPE "${program[@]}" "${args[@]}" >&4 ;;
    unread-sigpipe) env --default-signal=PIPE "${program[@]}" "${args[@]}" >&4 ;;
  esac 2>"$WORK/err" </dev/null || status=$?
}

# What the run said on standard error (Windows ends its lines with CR LF).
error_text() { tr -d '\r' <"$WORK/err"; }

no_terminal="sgedit: needs a terminal on standard input and output"
for case in "${cases[@]}"; do
  name=${case%%:*}
  arguments_of "$name"
  run_with_output file
  if [[ ${case#*:} == silent ]]; then
    [[ $status == 1 && $(error_text) == "$no_terminal" && ! -s "$WORK/out" ]] ||
      fail "$name: exited $status: $(error_text)"
  else
    [[ $status == 0 && ! -s "$WORK/err" && -s "$WORK/out" ]] ||
      fail "$name: exited $status with its output written: $(error_text)"
  fi
  [[ $name != json ]] || (($(wc -c <"$WORK/out") > 16384)) ||
    fail "the JSON report fits one buffer: $(wc -c <"$WORK/out") bytes"
  for way in "${ways[@]}"; do
    reason=${way#*:}
    way=${way%%:*}
    run_with_output "$way"
    if [[ ${case#*:} == silent ]]; then
      # Nothing was written, so nothing failed: a descriptor that was never
      # open is no error of its own.
      [[ $status == 1 && $(error_text) == "$no_terminal" ]] ||
        fail "$name, output $way: exited $status: $(error_text)"
    elif [[ -z $reason ]]; then
      # Killed by SIGPIPE (128 + 13), as cat or grep would be.
      [[ $status == 141 && ! -s "$WORK/err" ]] ||
        fail "$name, output $way: exited $status: $(error_text)"
    else
      # (The reason, unquoted, is a pattern.)
      [[ $status == 1 && $(error_text) == "sgedit: write error: "$reason ]] ||
        fail "$name, output $way: exited $status: $(error_text)"
    fi
  done
done
exec 4>&-
echo "PASS output_failures${WINE:+ (Wine)}"
