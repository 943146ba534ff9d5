#!/bin/sh
# Open a text file, go to its end and quit, in an 80 x 25 pseudo-terminal:
# the built-in viewer (End, Esc) against less (G, q) in the same run, for a
# file of 1 MiB and one of 1 GiB, with each program's peak memory (VmHWM).
# Goal: the viewer no slower than less, and its memory the same for both
# files, since it holds 8 KB of the file whatever its size.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
sh "$root/scripts/deps.sh" less
# The pseudo-terminal harness comes with the tests: a build directory of its
# own, apart from the one bench/timing.sh configures without them.
build="${BUILD:-$root/build-bench-pty}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=ON >/dev/null
cmake --build "$build" --target benchprog_viewer benchpty_viewer > "$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# 1 MiB of numbered lines, then the 1 GiB file as 1,024 copies of it.
seq -f 'line %07g of the text, with some words after the number to fill it' 1 15000 | head -c 1048576 > "$work/chunk"
{ echo 'FIRST LINE OF THE FILE'; cat "$work/chunk"; echo; echo 'LAST LINE OF THE FILE'; } > "$work/small.txt"
{
  echo 'FIRST LINE OF THE FILE'
  i=0
  while [ $i -lt 1024 ]; do cat "$work/chunk"; i=$((i + 1)); done
  echo
  echo 'LAST LINE OF THE FILE'
} > "$work/big.txt"
rm "$work/chunk"

# The drives reach the viewer through the harness's environment; less runs
# with -n, its fastest way to the end (no line numbers to count). Esc is
# typed as a terminal with the kitty keyboard protocol (which VELTRANO asks
# for) sends it, so the wait that tells a lone Esc from a key sequence is
# not timed.
export VELTRANO_DRIVES="C=$work"
for f in small big; do
  echo "== $f.txt, $(stat -c %s "$work/$f.txt") bytes"
  "$build/bench/benchpty_viewer" "$runs" 'Viewing' '\e[F' 'LAST LINE OF THE FILE' '\e[27u' -- \
    "$build/bench/benchprog_viewer" "C:\\$(echo $f | tr a-z A-Z).TXT"
  "$build/bench/benchpty_viewer" "$runs" 'FIRST LINE' 'G' 'LAST LINE OF THE FILE' 'q' -- \
    "$(command -v less)" -n "$work/$f.txt"
done
