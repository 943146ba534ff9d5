#!/bin/sh
# Copies a 1 GiB file through the copy engine (benchprog_copy) and with
# `cp` in the same run, alternating, best of several runs each. Passes when
# the engine reaches at least 0.9 of cp's throughput. Also reports the
# engine's peak memory (maximum resident set from /usr/bin/time -v), which
# the bounded arena caps however large the file.
# Usage: sh bench/copy_bench.sh [BUILD_DIR]   (default build-bench)
# SIZE_MB (default 1024) and RUNS (default 5) change the file and the runs.
set -e
cd "$(dirname "$0")/.."
. bench/timing.sh
build=${1:-build-bench}
benchprog copy
size=${SIZE_MB:-1024}
dir=$(mktemp -d "${TMPDIR:-/tmp}/copybenchXXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/src" "$dir/cp" "$dir/engine"
head -c $((size * 1048576)) /dev/urandom >"$dir/src/big.dat"

runs=${RUNS:-5}
# Each copy starts with the earlier copies deleted and written back (sync,
# untimed), so neither pays for the other's dirty pages; the order
# alternates and the best run of each counts.
time_cp() {
  rm -f "$dir/cp/big.dat"; sync
  t0=$(date +%s%N); cp "$dir/src/big.dat" "$dir/cp/big.dat"; t1=$(date +%s%N)
  a=$(( (t1 - t0) / 1000 )); [ $a -lt $best_cp ] && best_cp=$a; true
}
time_engine() {
  rm -f "$dir/engine/big.dat"; sync
  t0=$(date +%s%N); "$prog" "$dir/src" BIG.DAT "$dir/engine"; t1=$(date +%s%N)
  b=$(( (t1 - t0) / 1000 )); [ $b -lt $best_engine ] && best_engine=$b; true
}
best_cp=999999999; best_engine=999999999
i=0
while [ $i -lt "$runs" ]; do
  if [ $((i % 2)) -eq 0 ]; then time_cp; time_engine; else time_engine; time_cp; fi
  i=$((i + 1))
done
cmp "$dir/src/big.dat" "$dir/engine/big.dat"
rm -f "$dir/engine/big.dat"
rss=$(/usr/bin/time -v "$prog" "$dir/src" BIG.DAT "$dir/engine" 2>&1 >/dev/null |
  sed -n 's/.*Maximum resident set size (kbytes): //p')
mb_cp=$(echo "scale=1; $size * 1000000 / $best_cp" | bc)
mb_engine=$(echo "scale=1; $size * 1000000 / $best_engine" | bc)
echo "cp: ${best_cp} us (${mb_cp} MiB/s)   engine: ${best_engine} us (${mb_engine} MiB/s)   ratio: $(echo "scale=2; $best_cp / $best_engine" | bc)"
echo "engine max RSS: ${rss} KiB (arena ${VELTRANO_DOS_MEMORY_KB:-512} KiB)"
[ $((best_engine * 9)) -le $((best_cp * 10)) ] || { echo "FAIL: engine below 0.9 of cp's throughput"; exit 1; }
echo "PASS"
