#!/bin/sh
# Many small files: VELTRANO's Copy, Move (within a drive), Delete and Set
# archive bit (Shift-F1) over FILES files of 4 KB, each run with Tag All in
# an 80 x 25 pseudo-terminal, against `cp -a`, `mv`, `rm -rf` and
# `setfattr -n user.DOSATTRIB` over the same files in the same run, the
# runs alternated. Goals: at most 1.2x the tools for copy, move and delete,
# 1.0x for the attribute. The program reads its windows again after each
# command, as it must: the floor under that re-read (a bare loop of the
# listing's calls over the same files, bench/listfloor_main.cpp) is
# measured in the same run, with the least ratio it leaves: (tool +
# re-read floor) / tool. With strace installed, also the system calls per
# file of each command, of the whole program (every call strace -f saw,
# the ones it has no name for included).
# Usage: sh bench/smallfiles_bench.sh   (FILES, default 3000; RUNS, default
# 5; OPS, default "copy move delete attrib", the commands to measure; TMPDIR
# chooses the file system, which is printed).
set -e
root="$(cd "$(dirname "$0")/.." && pwd)"
runs="${RUNS:-5}"
files="${FILES:-3000}"
ops="${OPS:-copy move delete attrib}"
sh "$root/scripts/deps.sh" attr strace
build="${BUILD:-$root/build-bench-pty}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=ON -DVELTRANO_BENCH=ON >/dev/null
cmake --build "$build" --target veltrano benchpty_smallfiles benchprog_listfloor > "$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

work="$(mktemp -d "${TMPDIR:-/tmp}/smallfilesXXXXXX")"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/master" "$work/c" "$work/conf"
(cd "$work/master" && head -c $((files * 4096)) /dev/urandom | split -b 4096 -a 5 -d --additional-suffix=.txt - n)
printf 'maxfiles=%d\r\nleftdir=C:\\SRC\r\nrightdir=C:\\DST\r\n' $((files + 1)) > "$work/conf/COMLIST.TXT"
export VELTRANO_DRIVES="C=$work/c;D=$work/conf"
echo "$files files of 4 KB on $(stat -f -c %T "$work"), $runs runs each, medians; load $(cut -d' ' -f1-3 /proc/loadavg)"

# Before every run, timed or not: a fresh source, an empty destination,
# everything written back, so that no run pays for another's dirty pages.
reset() {
  rm -rf "$work/c/src" "$work/c/dst"
  cp -a "$work/master" "$work/c/src"
  mkdir "$work/c/dst"
  [ "$1" = attrib ] && setfattr -n user.DOSATTRIB -v '"0x0"' "$work/c/src"/*
  sync
}
check_dir() {
  case $1 in copy|move) echo "$work/c/dst" ;; *) echo "$work/c/src" ;; esac
}
veltrano_ms() {
  "$build/bench/benchpty_smallfiles" "$1" "$files" "$work/c" "$(check_dir "$1")" -- \
    "$build/veltrano" 'D:\COMLIST.TXT'
}
tool() {
  case $1 in
    copy) cp -a "$work/c/src"/* "$work/c/dst"/ ;;
    move) mv "$work/c/src"/* "$work/c/dst"/ ;;
    delete) rm -rf "$work/c/src"/* ;;
    attrib) setfattr -n user.DOSATTRIB -v '"0x20"' "$work/c/src"/* ;;
  esac
}
# The same as a line for sh, to count its calls.
tool_line() {
  case $1 in
    copy) echo "cp -a '$work/c/src'/* '$work/c/dst'/" ;;
    move) echo "mv '$work/c/src'/* '$work/c/dst'/" ;;
    delete) echo "rm -rf '$work/c/src'/*" ;;
    attrib) echo "setfattr -n user.DOSATTRIB -v '\"0x20\"' '$work/c/src'/*" ;;
  esac
}
tool_name() {
  case $1 in copy) echo "cp -a" ;; move) echo "mv" ;; delete) echo "rm -rf" ;; attrib) echo "setfattr" ;; esac
}
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

for op in $ops; do
  : > "$work/ours"; : > "$work/theirs"; : > "$work/peak"
  i=0
  while [ $i -lt "$runs" ]; do
    reset $op
    if [ $((i % 2)) -eq 0 ]; then
      veltrano_ms $op > "$work/one"; reset $op
      t0=$(date +%s%N); tool $op; t1=$(date +%s%N)
    else
      t0=$(date +%s%N); tool $op; t1=$(date +%s%N)
      reset $op; veltrano_ms $op > "$work/one"
    fi
    cut -d' ' -f1 "$work/one" >> "$work/ours"
    cut -d' ' -f2 "$work/one" >> "$work/peak"
    echo "scale=1; ($t1 - $t0) / 1000000" | bc >> "$work/theirs"
    i=$((i + 1))
  done
  ours=$(median < "$work/ours"); theirs=$(median < "$work/theirs")
  printf '%-7s veltrano %8.1f ms   %-8s %8.1f ms   ratio %5.2f   peak %s KB\n' $op "$ours" "$(tool_name $op)" \
    "$theirs" "$(echo "scale=2; $ours / $theirs" | bc)" "$(sort -n "$work/peak" | tail -1)"
  # The window read again over the files as the command leaves them: its
  # names and status on every processor, then the stored attributes.
  reset $op; tool $op
  floor=$("$build/bench/benchprog_listfloor" "$runs" "$(check_dir $op)" |
    awk '{ for (i = 1; i <= NF; ++i) if ($i == "ms") m[++k] = $(i - 1) } END { print m[2] + m[3] }')
  printf '        re-read floor %6.1f ms (%s entries): least ratio under it %5.2f\n' "$floor" \
    "$(ls "$(check_dir $op)" | wc -l)" "$(echo "scale=2; ($theirs + $floor) / $theirs" | bc)"
done

if command -v strace >/dev/null; then
  echo "== system calls per file (strace -f, the whole program: start-up listing and re-read included; the tool run by sh)"
  for op in $ops; do
    reset $op
    "$build/bench/benchpty_smallfiles" $op "$files" "$work/c" "$(check_dir $op)" -- \
      "$(command -v strace)" -f -o "$work/strace.txt" "$build/veltrano" 'D:\COMLIST.TXT' >/dev/null
    # One line a call ("<... resumed>" lines finish one already counted).
    sed -n 's/^[0-9]* *\([a-z_0-9]*\)(.*/\1/p' "$work/strace.txt" | sort | uniq -c | sort -rn > "$work/calls"
    total=$(awk '{ t += $1 } END { print t }' "$work/calls")
    top=$(head -9 "$work/calls" | awk -v n="$files" '{ printf "%s %.1f  ", $2, $1 / n }')
    printf '%-7s %6.1f calls a file: %s\n' $op "$(echo "scale=1; $total / $files" | bc)" "$top"
    reset $op
    strace -f -o "$work/strace.txt" sh -c "$(tool_line $op)"
    sed -n 's/^[0-9]* *\([a-z_0-9]*\)(.*/\1/p' "$work/strace.txt" | sort | uniq -c | sort -rn > "$work/calls"
    printf '%-7s %6.1f calls a file: %s\n' "$(tool_name $op | cut -d' ' -f1)" \
      "$(awk -v n="$files" '{ t += $1 } END { printf "%.1f", t / n }' "$work/calls")" \
      "$(head -4 "$work/calls" | awk -v n="$files" '{ printf "%s %.1f  ", $2, $1 / n }')"
  done
fi
