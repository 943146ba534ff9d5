#!/bin/sh
# Start, first full screen and quit in an 80 x 25 pseudo-terminal, in a
# directory of 2,500 entries and one of 30,000, for VELTRANO and for
# Midnight Commander, nnn and vifm in the same run; with each program's peak
# memory. Goal: the whole run (start, first full screen, quit) in at most
# half the time of the fastest of them, its peak memory no more than theirs.
# Last, the floor on this machine: the bare system calls of a listing.
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-7}"
sh "$root/scripts/deps.sh" mc nnn vifm
# The pseudo-terminal harness comes with the tests: a build directory of its
# own, apart from the one bench/timing.sh configures without them.
build="$root/build-bench-pty"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=ON >/dev/null
cmake --build "$build" --target veltrano benchpty_startup benchprog_listfloor > "$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config/mc"
printf '[Midnight-Commander]\nconfirm_exit=false\nuse_subshell=false\n' > "$work/home/.config/mc/ini"
for n in 2500 30000; do
  d="$work/d$n"
  mkdir -p "$d"
  (cd "$d" && seq -f 'f%05g.txt' 1 $((n - 1)) | xargs touch && touch aaaaaaaa.txt)
done
printf 'maxfiles=32000\r\n' > "$work/COMLIST.TXT"
# The new files are written out before anything is timed, so that no
# program pays for the others' disk writes.
sync

for n in 2500 30000; do
  d="$work/d$n"
  echo "== directory of $n entries"
  export HOME="$work/home"
  VELTRANO_DRIVES="C=$work" "$build/bench/benchpty_startup" "$runs" 'left:' 'qy' '' "$d" -- \
    "$build/veltrano" 'C:\COMLIST.TXT'
  "$build/bench/benchpty_startup" "$runs" aaaaaaaa '\e[21~' '\r' "$d" -- "$(command -v mc)" -u "$d"
  "$build/bench/benchpty_startup" "$runs" aaaaaaaa 'q' 'y' "$d" -- "$(command -v nnn)" "$d"
  "$build/bench/benchpty_startup" "$runs" aaaaaaaa ':q\r' '' "$d" -- "$(command -v vifm)" "$d" "$d"
  "$build/bench/benchprog_listfloor" "$runs" "$d"
done
