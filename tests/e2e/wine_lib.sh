# SPDX-License-Identifier: MIT
# What the tests of sgedit.exe under Wine add to lib.sh: the demo saved games
# written by sgedit-mkdemo.exe and the editor started, both under Wine.
# Needs SGEDIT and MKDEMO (the .exe files), WINE (wine64's launcher) and
# WINEPREFIX, with the wineserver of that prefix already running.
#
# Wine's console differs from a terminal in a few ways the tests allow for:
# Esc followed by another key in one send-keys arrives as Alt+key, so Esc is
# always sent alone.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
: "${WINE:?path of the wine64 launcher}"
: "${WINEPREFIX:?the Wine prefix}"

wine_env="WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all"
make_demo() { env WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all "$WINE" "$MKDEMO" "Z:$WORK" >/dev/null; }
start_editor() { type_line "$wine_env '$WINE' '$SGEDIT'${1:+ $1}; echo \"editor-exit=\$?\""; }
