#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tools/check-includes passes the checkout's own src/, and on a small tree
# names every include that runs back up a layer, with its file and line,
# and lets pass those that point down.
set -uo pipefail
check=$1 source_root=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/check-includes-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

"$check" "$source_root" || fail "the checkout's own src/ is refused"

mkdir -p "$scratch/src/savegame" "$scratch/src/store" "$scratch/src/editors/map" \
  "$scratch/src/editors/city" "$scratch/src/shell"
printf '#include "platform/file_io.h"\n#include "shell/app.h"\n' >"$scratch/src/savegame/save_file.h"
printf '#include <string>\n#include "savegame/layout.h"\n\n#include "store/commit.h"\n' \
  >"$scratch/src/savegame/city_name.cpp"
printf '#include "savegame/save_file.h"\n#include "editors/edit_session.h"\n' \
  >"$scratch/src/store/commit.cpp"
printf '#include "editors/city/city_editor.h"\n#include "editors/character/lookup.h"\n#include "editors/map/map_reveal.h"\n' \
  >"$scratch/src/editors/city/city_editor.cpp"
printf '#include "editors/map/map_reveal.h"\n#include "store/restore.h"\n' >"$scratch/src/shell/app.cpp"

output=$("$check" "$scratch" 2>&1)
[ $? -eq 1 ] || fail "a tree with includes running back up passes"
expected=(
  'src/savegame/save_file.h:2 includes "shell/app.h"'
  'src/savegame/city_name.cpp:4 includes "store/commit.h"'
  'src/store/commit.cpp:2 includes "editors/edit_session.h"'
  'src/editors/city/city_editor.cpp:3 includes "editors/map/map_reveal.h"'
)
for line in "${expected[@]}"; do
  grep -qF "$line" <<<"$output" || fail "not named: $line"
done
count=$(grep -c '^lint: ' <<<"$output")
[ "$count" -eq ${#expected[@]} ] || fail "$count refusals where ${#expected[@]} were due:"$'\n'"$output"

[ $status -eq 0 ] && echo "PASS check_includes"
exit $status
