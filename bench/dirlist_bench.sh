#!/bin/sh
# Times a directory listing through the DOS search (benchprog_dirlist)
# against `ls -lU` of the same directory of 30,000 entries, in the same run.
# Passes when the DOS listing takes at most 1.5 times as long.
# Usage: sh bench/dirlist_bench.sh [BUILD_DIR]   (default build-bench)
set -e
cd "$(dirname "$0")/.."
. bench/timing.sh
build=${1:-build-bench}
benchprog dirlist
dir=$(mktemp -d /tmp/dirlistXXXXXX)
trap 'rm -rf "$dir"' EXIT
# 30,000 entries: short names, long names that need aliases, some
# directories, hidden files.
mkdir "$dir/d"
(cd "$dir/d" && seq 1 20000 | sed 's/^/f/; s/$/.txt/' | xargs touch &&
  seq 1 8000 | sed 's/^/Long File Name Number /' | xargs -d '\n' touch &&
  seq 1 1500 | sed 's/^/dir/' | xargs mkdir &&
  seq 1 500 | sed 's/^/.hidden/' | xargs touch)

reference() { ls -lU "$dir/d"; }
ours() { "$prog" "$dir/d"; }
best_of "${RUNS:-15}"
"$prog" "$dir/d" 2>&1 >/dev/null
echo "ls -lU: ${best_ref} us   DOS search: ${best_ours} us   ratio: $(echo "scale=2; $best_ours / $best_ref" | bc)"
[ $((best_ours * 2)) -le $((best_ref * 3)) ] || { echo "FAIL: DOS listing slower than 1.5 x ls -lU"; exit 1; }
echo "PASS"
