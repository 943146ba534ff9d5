#!/bin/sh
# Working on large archives through the archiver adapters, with the command
# lines VELTRANO builds, against the tools themselves in the same run, on
# archives made here:
#   - every member of a 10,000-member ZIP out (PKUNZIP -x ARC DIR) against
#     `unzip -qq -o`; goal at most 1.5x;
#   - every member of a 5,000-member LZH out (LHARC x -c ARC DIR) against
#     `lhasa x`; goal at most 1.5x;
#   - 2,500 members deleted from the 10,000-member ZIP (PKZIP -d ARC NAMES,
#     the names in one call) against `zip -d` with the same names; goal at
#     most 2x. VELTRANO's tagged mode hands the names over in lines of at
#     most 123 characters: that route is timed too.
# Best of $RUNS wall times, and the peak resident memory (maximum resident
# set of the adapter and of the tool it runs, from GNU time).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
build="${BUILD:-$root/build-bench-adapters}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target veltrano-archiver > "$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }
adapters="$build/adapters"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Small members, so that the time goes to handling members, not to data:
# half with 8.3 names, half with long names shown under aliases.
make_members() {
  mkdir "$work/$1"
  (cd "$work/$1" &&
    seq -f 'F%05g.TXT' 1 $(($2 / 2)) | xargs -I{} sh -c 'echo "member {}" > {}' &&
    seq -f 'Member with a long name %05g.text' 1 $(($2 / 2)) | xargs -d '\n' touch)
}
make_members zip 10000
make_members lzh 5000
(cd "$work/zip" && ls | zip -q -@ ../BIG.ZIP)
(cd "$work/lzh" && jlha a ../BIG.LZH * </dev/null >/dev/null 2>&1)
rm -rf "$work/zip" "$work/lzh"
# 2,500 members to delete, every fourth, by the names a window shows them
# under (8.3 names, so that the tool gets the same names).
seq -f 'F%05g.TXT' 1 2 5000 | awk 'NR % 2 == 1' > "$work/doomed"
sync

# Best wall time of $runs runs of a command (run in a fresh folder $work/o
# after setup), in ms, with the peak resident set of the last run in KB.
# The command is run by sh -c; $work/o is its current directory.
measure() {
  setup="$1"
  shift
  best=999999999
  peak=0
  i=0
  while [ $i -lt "$runs" ]; do
    rm -rf "$work/o" && mkdir "$work/o"
    (cd "$work/o" && eval "$setup")
    sync
    t0=$(date +%s%N)
    (cd "$work/o" && /usr/bin/time -f %M -o "$work/peak" sh -c "$*" >/dev/null 2>&1) || true
    t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000000 ))
    [ $t -lt $best ] && best=$t
    peak=$(cat "$work/peak")
    i=$((i + 1))
  done
  echo "$best ms, peak $peak KB"
}

ratio() { echo "scale=2; $1 / $2" | bc; }

echo "== every member out of BIG.ZIP (10,000 members, $(stat -c %s "$work/BIG.ZIP") bytes)"
a=$(measure : "'$adapters/pkunzip' -x '$work/BIG.ZIP' '$work/o/'")
u=$(measure : "unzip -qq -o '$work/BIG.ZIP' -d '$work/o'")
echo "PKUNZIP -x      $a"
echo "unzip -qq -o    $u   ratio $(ratio "${a%% *}" "${u%% *}") (goal <= 1.5)"

echo "== every member out of BIG.LZH (5,000 members, $(stat -c %s "$work/BIG.LZH") bytes)"
a=$(measure : "'$adapters/lharc' x -c '$work/BIG.LZH' '$work/o/'")
l=$(measure : "lhasa xw='$work/o' '$work/BIG.LZH'")
echo "LHARC x -c      $a"
echo "lhasa x         $l   ratio $(ratio "${a%% *}" "${l%% *}") (goal <= 1.5)"

echo "== 2,500 members deleted from BIG.ZIP"
a=$(measure "cp '$work/BIG.ZIP' ." "xargs -a '$work/doomed' '$adapters/pkzip' -d BIG.ZIP")
z=$(measure "cp '$work/BIG.ZIP' ." "xargs -a '$work/doomed' zip -q -d BIG.ZIP")
echo "PKZIP -d        $a"
echo "zip -d          $z   ratio $(ratio "${a%% *}" "${z%% *}") (goal <= 2)"
# As VELTRANO's tagged mode hands them over: lines of at most 123
# characters, each a call of its own (runs=1: it is long).
runs=1
b=$(measure "cp '$work/BIG.ZIP' ." "xargs -s 123 -a '$work/doomed' '$adapters/pkzip' -d BIG.ZIP")
echo "PKZIP -d, 123-character lines   $b"
echo "(the machine is shared with other builds: compare ratios within one run)"
