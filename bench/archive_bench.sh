#!/bin/sh
# Listing an archive: VELTRANO entering a ZIP of 10,000 members and an LZH
# of 5,000 (F5 with the archive's path, in an 80 x 25 pseudo-terminal, until
# the listing shows) against `unzip -l` and `lhasa l` of the same files in
# the same run, with VELTRANO's peak memory (VmHWM). Goal: the listing in at
# most half their time, memory within the record store's bounds. Last, the
# listing's own cost measured in process (benchprog_archive).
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
# Small members, so that the time goes to the listing: half of them with
# 8.3 names, half with long names that are shown under aliases.
make_members() {
  mkdir "$work/$1"
  (cd "$work/$1" &&
    seq -f 'F%05g.TXT' 1 $(($2 / 2)) | xargs touch &&
    seq -f 'Member with a long name %05g.text' 1 $(($2 / 2)) | xargs -d '\n' touch &&
    for f in F00001.TXT F00002.TXT; do echo "a line of text" > "$f"; done)
}
make_members zip 10000
make_members lzh 5000
(cd "$work" && zip -q -r BIG.ZIP zip </dev/null && jlha a BIG.LZH lzh </dev/null >/dev/null)
rm -rf "$work/zip" "$work/lzh"
# Every member listed: room for all of them in the store.
printf 'maxfiles=10001\r\nsortorder=byname\r\n' > "$work/COMLIST.TXT"
sync

export VELTRANO_DRIVES="C=$work"
for kind in ZIP LZH; do
  f="$work/BIG.$kind"
  if [ $kind = ZIP ]; then ref="unzip -l"; members=10000; else ref="lhasa l"; members=5000; fi
  echo "== BIG.$kind, $members members, $(stat -c %s "$f") bytes"
  "$build/bench/benchpty_archive" "$runs" "\\big.$(echo $kind | tr A-Z a-z)" "C:\\BIG.$kind" "$work" -- \
    "$build/veltrano" 'C:\COMLIST.TXT'
  echo "$ref    $(best_ms $ref "$f") ms (best of $runs, output to /dev/null)"
done
# The listing alone, in process: what entering costs apart from starting,
# painting and the terminal.
echo "== in process, median and best of $runs"
"$build/bench/benchprog_archive" "$runs" "$work" BIG.ZIP BIG.LZH
