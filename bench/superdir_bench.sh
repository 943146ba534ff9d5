#!/bin/sh
# Times the super directory of a tree of 99 directories holding 3,000 files
# (benchprog_superdir: the walk, the records, one printed line per file)
# against `find -ls` over the same tree, in the same run. Passes when the
# super directory takes at most 1.5 times as long.
# Usage: sh bench/superdir_bench.sh [BUILD_DIR]   (default build-bench)
set -e
cd "$(dirname "$0")/.."
. bench/timing.sh
build=${1:-build-bench}
benchprog superdir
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

reference() { find "$dir/t" -ls; }
ours() { "$prog" "$dir/t"; }
best_of "${RUNS:-15}"
"$prog" "$dir/t" 2>&1 >/dev/null
echo "find -ls: ${best_ref} us   super directory: ${best_ours} us   ratio: $(echo "scale=2; $best_ours / $best_ref" | bc)"
[ $((best_ours * 2)) -le $((best_ref * 3)) ] || { echo "FAIL: super directory slower than 1.5 x find -ls"; exit 1; }
echo "PASS"
