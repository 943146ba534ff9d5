#!/bin/sh
# Times a directory listing through the DOS search (benchprog_dirlist)
# against `ls -lU` of the same directory of 30,000 entries, in the same run.
# Passes when the DOS listing takes at most 1.5 times as long.
# Usage: sh bench/dirlist_bench.sh [BUILD_DIR]   (default build-bench)
set -e
cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [ ! -x "$build/bench/benchprog_dirlist" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BENCH=ON -DVELTRANO_TESTS=OFF >/dev/null
  cmake --build "$build" --target benchprog_dirlist -j 2 >/dev/null
fi
prog="$build/bench/benchprog_dirlist"
dir=$(mktemp -d /tmp/dirlistXXXXXX)
trap 'rm -rf "$dir"' EXIT
# 30,000 entries: short names, long names that need aliases, some
# directories, hidden files.
mkdir "$dir/d"
(cd "$dir/d" && seq 1 20000 | sed 's/^/f/; s/$/.txt/' | xargs touch &&
  seq 1 8000 | sed 's/^/Long File Name Number /' | xargs -d '\n' touch &&
  seq 1 1500 | sed 's/^/dir/' | xargs mkdir &&
  seq 1 500 | sed 's/^/.hidden/' | xargs touch)

runs=${RUNS:-15}
# Best of several runs for each, alternated, so that both see the same
# cache state.
best_ls=999999999; best_dos=999999999
i=0
while [ $i -lt "$runs" ]; do
  t0=$(date +%s%N); ls -lU "$dir/d" >/dev/null; t1=$(date +%s%N)
  "$prog" "$dir/d" >/dev/null 2>&1; t2=$(date +%s%N)
  a=$(( (t1 - t0) / 1000 )); b=$(( (t2 - t1) / 1000 ))
  [ $a -lt $best_ls ] && best_ls=$a
  [ $b -lt $best_dos ] && best_dos=$b
  i=$((i + 1))
done
"$prog" "$dir/d" 2>&1 >/dev/null
echo "ls -lU: ${best_ls} us   DOS search: ${best_dos} us   ratio: $(echo "scale=2; $best_dos / $best_ls" | bc)"
[ $((best_dos * 2)) -le $((best_ls * 3)) ] || { echo "FAIL: DOS listing slower than 1.5 x ls -lU"; exit 1; }
echo "PASS"
