#!/bin/sh
# Working on large archives, against the tools themselves in the same run,
# on archives made here:
#   - every member of a 10,000-member ZIP out, against `unzip -qq -o`;
#     goal at most 1.5x;
#   - every member of a 5,000-member LZH out, against `lhasa x`; goal at
#     most 1.5x;
#   - 2,500 members deleted from the 10,000-member ZIP, against `zip -d`
#     with the same names; goal at most 2x.
# Each twice: through the archiver adapters with the command lines
# VELTRANO builds (PKUNZIP -x ARC DIR, LHARC x -c ARC DIR, PKZIP -d ARC
# NAMES), and through VELTRANO itself in an 80 x 25 pseudo-terminal (F5
# to the archive, Tag All, then Copy to the other window or Delete; the
# 2,500 are the members the file mask D*.* shows). Medians of $RUNS runs,
# the tool's run and ours alternated; peak memory: of the adapter and of
# the tool it runs (maximum resident set, from GNU time), and VELTRANO's
# own (VmHWM). OLDLINES=1 also times the adapter fed lines of at most 123
# characters, a call each, as VELTRANO ran them before it joined them
# (long: one run).
# Usage: sh bench/archive_ops_bench.sh   (RUNS, default 5; OPS, default
# "zip lzh delete", the rows to measure; TMPDIR chooses
# the file system).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
build="${BUILD:-$root/build-bench-pty}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=ON >/dev/null
cmake --build "$build" --target veltrano veltrano-archiver benchpty_archiveops > "$build/build.log" 2>&1 ||
  { cat "$build/build.log"; exit 1; }
adapters="$build/adapters"

work="$(mktemp -d "${TMPDIR:-/tmp}/archiveopsXXXXXX")"
trap 'rm -rf "$work"' EXIT
# Small members, so that the time goes to handling members, not to data:
# half with 8.3 names, half with long names shown under aliases. The ZIP's
# 8.3 half is 2,500 D*.TXT, the members deleted, and 2,500 F*.TXT.
make_members() {
  mkdir "$work/$1"
  (cd "$work/$1" &&
    seq -f "$2%05g.TXT" 1 $(($4 / 4)) | xargs -I{} sh -c 'echo "member {}" > {}' &&
    seq -f "$3%05g.TXT" 1 $(($4 / 4)) | xargs -I{} sh -c 'echo "member {}" > {}' &&
    seq -f 'Member with a long name %05g.text' 1 $(($4 / 2)) | xargs -d '\n' touch)
}
make_members zip D F 10000
make_members lzh F G 5000
(cd "$work/zip" && ls | zip -q -@ ../BIG.ZIP)
(cd "$work/lzh" && jlha a ../BIG.LZH * </dev/null >/dev/null 2>&1)
rm -rf "$work/zip" "$work/lzh"
seq -f 'D%05g.TXT' 1 2500 > "$work/doomed"
mkdir -p "$work/c" "$work/conf"
mv "$work/BIG.ZIP" "$work/BIG.LZH" "$work/c/"
settings='maxfiles=12000\r\nsortorder=byname\r\nleftdir=C:\\\r\nrightdir=D:\\\r\n'
printf "$settings" > "$work/conf/ALL.TXT"
printf "${settings}filemask=D*.*\r\n" > "$work/conf/DOOMED.TXT"
export VELTRANO_DRIVES="C=$work/c;D=$work/o;E=$work/conf"
echo "on $(stat -f -c %T "$work"), $runs runs each, medians; load $(cut -d' ' -f1-3 /proc/loadavg)"
sync

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { echo "scale=2; $1 / $2" | bc; }

# Before every run: an empty destination $work/o, a fresh copy of the ZIP
# for deleting, everything written back.
reset() {
  rm -rf "$work/o" "$work/c/WORK.ZIP" && mkdir "$work/o"
  [ "$1" = delete ] && cp "$work/c/BIG.ZIP" "$work/c/WORK.ZIP"
  sync
}
# One timed run of a shell line in $work/o: "ms peakKB".
timed() {
  t0=$(date +%s%N)
  (cd "$work/o" && /usr/bin/time -f %M -o "$work/peak" sh -c "$1" >/dev/null 2>&1) || true
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000000 )) $(cat "$work/peak")"
}
# One run of VELTRANO: "ms peakKB".
veltrano() {
  case $1 in
    zip) "$build/bench/benchpty_archiveops" copy 10000 'C:\BIG.ZIP' "$work/o" -- "$build/veltrano" 'E:\ALL.TXT' ;;
    lzh) "$build/bench/benchpty_archiveops" copy 5000 'C:\BIG.LZH' "$work/o" -- "$build/veltrano" 'E:\ALL.TXT' ;;
    delete) "$build/bench/benchpty_archiveops" delete 2500 'C:\WORK.ZIP' "$work/c/WORK.ZIP" D02500.TXT -- \
      "$build/veltrano" 'E:\DOOMED.TXT' ;;
  esac
}
adapter() {
  case $1 in
    zip) timed "'$adapters/pkunzip' -x '$work/c/BIG.ZIP' '$work/o/'" ;;
    lzh) timed "'$adapters/lharc' x -c '$work/c/BIG.LZH' '$work/o/'" ;;
    delete) timed "xargs -a '$work/doomed' '$adapters/pkzip' -d '$work/c/WORK.ZIP'" ;;
  esac
}
tool() {
  case $1 in
    zip) timed "unzip -qq -o '$work/c/BIG.ZIP' -d '$work/o'" ;;
    lzh) timed "lhasa xw='$work/o' '$work/c/BIG.LZH'" ;;
    delete) timed "xargs -a '$work/doomed' zip -q -d '$work/c/WORK.ZIP'" ;;
  esac
}

for op in ${OPS:-zip lzh delete}; do
  : > "$work/a"; : > "$work/v"; : > "$work/t"
  i=0
  while [ $i -lt "$runs" ]; do
    reset $op; tool $op >> "$work/t"
    reset $op; adapter $op >> "$work/a"
    reset $op; veltrano $op >> "$work/v"
    i=$((i + 1))
  done
  t=$(cut -d' ' -f1 "$work/t" | median); tp=$(cut -d' ' -f2 "$work/t" | sort -n | tail -1)
  a=$(cut -d' ' -f1 "$work/a" | median); ap=$(cut -d' ' -f2 "$work/a" | sort -n | tail -1)
  v=$(cut -d' ' -f1 "$work/v" | median); vp=$(cut -d' ' -f2 "$work/v" | sort -n | tail -1)
  case $op in
    zip) what="all of 10,000 ZIP members out"; name="unzip -qq -o"; goal=1.5 ;;
    lzh) what="all of 5,000 LZH members out"; name="lhasa x"; goal=1.5 ;;
    delete) what="2,500 of 10,000 ZIP members deleted"; name="zip -d"; goal=2 ;;
  esac
  echo "== $what"
  printf '  %-14s %8s ms   peak %7s KB\n' "$name" "$t" "$tp"
  printf '  %-14s %8s ms   peak %7s KB   ratio %s\n' "adapter" "$a" "$ap" "$(ratio "$a" "$t")"
  printf '  %-14s %8s ms   peak %7s KB   ratio %s (goal <= %s)\n' "VELTRANO" "$v" "$vp" "$(ratio "$v" "$t")" "$goal"
done

if [ "${OLDLINES:-0}" = 1 ]; then
  reset delete
  b=$(timed "xargs -s 123 -a '$work/doomed' '$adapters/pkzip' -d '$work/c/WORK.ZIP'")
  echo "== the adapter fed lines of at most 123 characters, a call each: ${b%% *} ms"
fi
echo "(the machine may be shared: compare ratios within one run; load now $(cut -d' ' -f1-3 /proc/loadavg))"
