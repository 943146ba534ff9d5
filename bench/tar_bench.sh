#!/bin/sh
# Listing a tarball: VELTRANO entering a .tar.gz of 10,000 members (F5 with
# the archive's path, in an 80 x 25 pseudo-terminal, until the listing
# shows) against `tar -tvf` of the same file in the same run, with
# VELTRANO's peak memory (VmHWM); then the listing's own cost measured in
# process (benchprog_archive) beside `tar -tvf` again. Goal: the listing in
# at most the time of `tar -tvf` (which decompresses through a gzip process
# of its own), memory within the record store's bounds plus a fixed buffer.
# A .tar.xz and a .7z of the same members follow, for comparison.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
. "$root/bench/timing.sh"
runs="${RUNS:-7}"
sh "$root/scripts/deps.sh"
# The pseudo-terminal harness comes with the tests: a build directory of its
# own, apart from the one bench/timing.sh configures without them.
build="${BUILD:-$root/build-bench-pty}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=ON >/dev/null
cmake --build "$build" --target veltrano benchpty_archive benchprog_archive > "$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Members of a few hundred bytes, so that the time goes to the listing and
# the decompression every tarball needs: half of them with 8.3 names, half
# with long names that are shown under aliases, in 100 folders.
mkdir "$work/src"
(cd "$work/src" &&
  for d in $(seq -w 1 100); do
    mkdir "d$d"
    seq -f "d$d/F%03g.TXT" 1 50 | xargs touch
    seq -f "d$d/Member with a long name %03g.text" 1 50 | xargs -d '\n' touch
  done &&
  find . -type f -print0 | xargs -0 -n 500 sh -c 'for f; do seq 1 60 >"$f"; done' sh)
(cd "$work" && tar czf big.tar.gz src && tar cJf big.tar.xz src && 7z a -bd -bso0 big.7z src >/dev/null)
rm -rf "$work/src"
# Every member listed: room for all of them in the store.
printf 'maxfiles=10001\r\nsortorder=byname\r\n' > "$work/COMLIST.TXT"
sync

export VELTRANO_DRIVES="C=$work"
f="$work/big.tar.gz"
echo "== big.tar.gz, 10000 members, $(stat -c %s "$f") bytes"
"$build/bench/benchpty_archive" "$runs" '\BIGTAR~1.GZ' 'C:\BIGTAR~1.GZ' "$work" -- \
  "$build/veltrano" 'C:\COMLIST.TXT'
echo "tar -tvf    $(best_ms tar -tvf "$f") ms (best of $runs, output to /dev/null)"
# The listing alone, in process: what entering costs apart from starting,
# painting and the terminal.
echo "== in process, median and best of $runs"
"$build/bench/benchprog_archive" "$runs" "$work" big.tar.gz big.tar.xz big.7z
for f in big.tar.gz big.tar.xz; do
  echo "tar -tvf $f    $(best_ms tar -tvf "$work/$f") ms (best of $runs)"
done
echo "7z l big.7z    $(best_ms 7z l "$work/big.7z") ms (best of $runs)"
