#!/bin/sh
# Times the super directory of a tree of 99 directories holding 3,000 files
# (benchprog_superdir: the walk, the records, one printed line per file)
# against `find -ls` over the same tree, in the same run. Passes when the
# super directory takes at most 1.5 times as long.
# Usage: sh bench/superdir_bench.sh [BUILD_DIR]   (default build-bench)
set -e
cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [ ! -x "$build/bench/benchprog_superdir" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BENCH=ON -DVELTRANO_TESTS=OFF >/dev/null
  cmake --build "$build" --target benchprog_superdir -j 2 >/dev/null
fi
prog="$build/bench/benchprog_superdir"
dir=$(mktemp -d /tmp/superdirXXXXXX)
trap 'rm -rf "$dir"' EXIT
# The root, 7 directories and 13 subdirectories in each: 99 directories,
# never more than 20 waiting to be walked. 3,000 files: 30 in each
# directory, 30 more in the root; some long names that need aliases.
mkdir "$dir/t"
(cd "$dir/t" &&
  for g in 1 2 3 4 5 6 7; do
    mkdir "group$g"
    for s in $(seq 1 13); do mkdir "group$g/sub$s"; done
  done &&
  for d in . group* group*/sub*; do
    (cd "$d" && seq 1 20 | sed 's/^/file/; s/$/.dat/' | xargs touch &&
      seq 1 10 | sed 's/^/A Longer File Name /' | xargs -d '\n' touch)
  done &&
  seq 1 30 | sed 's/^/extra/' | xargs touch)

runs=${RUNS:-15}
# Best of several runs for each, alternated, so that both see the same
# cache state.
best_find=999999999; best_super=999999999
i=0
while [ $i -lt "$runs" ]; do
  t0=$(date +%s%N); find "$dir/t" -ls >/dev/null; t1=$(date +%s%N)
  "$prog" "$dir/t" >/dev/null 2>&1; t2=$(date +%s%N)
  a=$(( (t1 - t0) / 1000 )); b=$(( (t2 - t1) / 1000 ))
  [ $a -lt $best_find ] && best_find=$a
  [ $b -lt $best_super ] && best_super=$b
  i=$((i + 1))
done
"$prog" "$dir/t" 2>&1 >/dev/null
echo "find -ls: ${best_find} us   super directory: ${best_super} us   ratio: $(echo "scale=2; $best_super / $best_find" | bc)"
[ $((best_super * 2)) -le $((best_find * 3)) ] || { echo "FAIL: super directory slower than 1.5 x find -ls"; exit 1; }
echo "PASS"
