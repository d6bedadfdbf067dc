#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# dist_test.sh BUILD SOURCE VERSION JOBS: the dist target of the build tree
# BUILD (`make dist`) writes sgedit-VERSION.tar.gz: every file git tracks in
# SOURCE, in byte order below sgedit-VERSION/, each with the last commit's
# time, owner 0 and mode 644 or 755, gzipped without a name or time, and the
# same bytes when made again. The editor builds from it without tests, JOBS
# compilers at a time, and tells VERSION.
set -uo pipefail
build=$1 source=$2 version=$3 jobs=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL dist: $*"
  exit 1
}

top=sgedit-$version
made="$build/$top.tar.gz"
tarball="$work/$top.tar.gz"
for run in first second; do
  cmake --build "$build" --target dist >"$work/dist.log" 2>&1 || fail "make dist: $(cat "$work/dist.log")"
  [[ -f $made ]] || fail "make dist wrote no $made"
  if [[ $run == first ]]; then
    mv "$made" "$tarball"
  else
    cmp -s "$made" "$tarball" || fail "a second make dist gave other bytes"
  fi
done

tracked=$(git -C "$source" ls-files | LC_ALL=C sort | sed "s|^|$top/|")
listing=$(tar -tzf "$tarball") || fail "cannot list $tarball"
[[ $listing == "$tracked" ]] ||
  fail "not the tracked files in byte order: $(diff <(echo "$tracked") <(echo "$listing") | head)"
# The time of the last commit, unless SOURCE_DATE_EPOCH names another.
commit_time=$(TZ=UTC date -d "@${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct)}" '+%F %T')
odd=$(TZ=UTC tar -tvzf "$tarball" --numeric-owner --full-time |
  awk -v t="$commit_time" '!(($1 == "-rw-r--r--" || $1 == "-rwxr-xr-x") && $2 == "0/0" && $4 " " $5 == t)')
[[ -z $odd ]] || fail "entries not of mode 644 or 755, owner 0 and time $commit_time: $(head -n 5 <<<"$odd")"
# gzip -n: no file name (flag bit 3) and no time stamp in the header.
read -r flags t1 t2 t3 t4 < <(od -An -tu1 -j3 -N5 "$tarball")
((!(flags & 8) && t1 + t2 + t3 + t4 == 0)) || fail "the gzip header keeps a name or a time"

# A user's build from it: one configure, then the editor alone. What it
# proves is that the tarball holds every file the build reads, and those are
# the same however the build optimises and groups the sources: so it takes
# the quickest way, build type None (no flags of its own: no optimisation,
# no debug information) and the sources compiled a few at a time as one,
# the unity build the project's own trees compile with -Werror.
tar -xzf "$tarball" -C "$work" || fail "cannot unpack $tarball"
{ cmake -S "$work/$top" -B "$work/user" -DCMAKE_BUILD_TYPE=None -DCMAKE_UNITY_BUILD=ON \
  -DBUILD_TESTING=OFF && cmake --build "$work/user" --target sgedit -j "$jobs"; } >"$work/build.log" 2>&1 ||
  fail "the editor does not build from $top.tar.gz: $(tail -n 30 "$work/build.log")"
[[ $("$work/user/sgedit" --version) == "sgedit $version" ]] ||
  fail "the editor built from it says '$("$work/user/sgedit" --version 2>&1)'"
echo "PASS dist"
