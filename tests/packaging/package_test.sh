#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# package_test.sh BUILD VERSION MAN_PAGE LICENSE hardened|plain: builds the
# .deb and the .tar.gz from the build tree BUILD as `make package` does,
# unpacks both and checks what a user and a packager get: the editor runs and
# tells VERSION, the man page is MAN_PAGE compressed the Debian way, the
# copyright file states LICENSE in Debian's machine-readable format, the
# ncurses runtime is a computed dependency, and lintian finds no error and no
# warning, nor (for a tree built with the hardening flags) any hardening
# missing.
set -uo pipefail
build=$1 version=$2 man_page=$3 license=$4 hardening=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL package: $*"
  exit 1
}

(cd "$build" && cpack -G "DEB;TGZ" -B "$work/out") >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(echo "$work"/out/*.deb)
tarball=$(echo "$work"/out/*.tar.gz)
[[ -f $deb ]] || fail "no .deb in $(ls "$work/out")"
[[ -f $tarball ]] || fail "no .tar.gz in $(ls "$work/out")"

# The control fields.
[[ $(dpkg-deb -f "$deb" Package) == sgedit ]] || fail "the package is not called sgedit"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "version $(dpkg-deb -f "$deb" Version)"
[[ $(dpkg-deb -f "$deb" Depends) =~ (^|[ ,])libncursesw?6[\ ,] ]] ||
  fail "no ncurses runtime among the dependencies: $(dpkg-deb -f "$deb" Depends)"
description=$(dpkg-deb -f "$deb" Description)
[[ $(wc -l <<<"$description") -ge 3 ]] || fail "no long description: $description"

# What the .deb installs.
dpkg-deb -x "$deb" "$work/root" || fail "dpkg-deb -x failed"
[[ $("$work/root/usr/bin/sgedit" --version) == "sgedit $version" ]] ||
  fail "the extracted sgedit says '$("$work/root/usr/bin/sgedit" --version 2>&1)'"
page="$work/root/usr/share/man/man1/sgedit.1.gz"
[[ $(gzip -dc "$page") == "$(cat "$man_page")" ]] || fail "the man page is not $man_page, gzipped"
# gzip -n: no file name (flag bit 3) and no time stamp in the header.
read -r flags t1 t2 t3 t4 < <(od -An -tu1 -j3 -N5 "$page")
((!(flags & 8) && t1 + t2 + t3 + t4 == 0)) || fail "the man page keeps a name or a time (not gzip -n)"

# The copyright file: one Files paragraph for everything, with the holder and
# the whole text of LICENSE (each line indented, an empty one as " .").
copyright="$work/root/usr/share/doc/sgedit/copyright"
[[ -s $copyright ]] || fail "no /usr/share/doc/sgedit/copyright"
[[ $(head -n 1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
  fail "the copyright file is not in the machine-readable format: $(head -n 1 "$copyright")"
holder=$(sed -n 's/^Copyright (c) //p' "$license")
grep -qx "Files: \*" "$copyright" && grep -qx "Copyright: $holder" "$copyright" ||
  fail "the copyright file does not name '$holder' for every file: $(cat "$copyright")"
stated=$(sed -n '/^License: Expat$/,/^$/{/^ /p}' "$copyright" | sed 's/^ //; s/^\.$//')
[[ $stated == "$(sed '1,/^Copyright (c)/d' "$license" | sed '1{/^$/d}')" ]] ||
  fail "the copyright file's licence text is not that of $license: $stated"
[[ -z $(find "$work/root" -type f ! -path '*/usr/bin/sgedit' ! -path '*/usr/share/*') ]] ||
  fail "unexpected files: $(find "$work/root" -type f)"

# What the tarball holds: the same editor and man page.
tar -xzf "$tarball" -C "$work" || fail "cannot unpack $tarball"
top="$work/$(basename "$tarball" .tar.gz)"
[[ $("$top/bin/sgedit" --version) == "sgedit $version" ]] || fail "the tarball's sgedit does not run"
[[ -f "$top/share/man/man1/sgedit.1.gz" ]] || fail "no man page in the tarball"

# lintian, its notes included (the hardening tags are notes).
command -v lintian >/dev/null || fail "lintian is not installed"
lintian --allow-root --display-info "$deb" >"$work/lintian.log" 2>&1
cat "$work/lintian.log"
grep -q '^[EW]: ' "$work/lintian.log" && fail "lintian reports errors or warnings"
if [[ $hardening == hardened ]] && grep -q ' hardening-' "$work/lintian.log"; then
  fail "lintian finds hardening missing"
fi
echo "PASS package"
