# Sourced by the bench/*.sh scripts that time one of the bench programs
# against a reference tool; does nothing when run on its own.

# Sets prog to bench/benchprog_$1 in the build directory $build, which is
# configured (Release) and built first when the program is not there yet.
benchprog() {
  prog="$build/bench/benchprog_$1"
  if [ ! -x "$prog" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_BENCH=ON -DVELTRANO_TESTS=OFF >/dev/null
    cmake --build "$build" --target "benchprog_$1" -j 2 >/dev/null
  fi
}

# Runs the script's functions `reference` and `ours` $1 times each,
# alternated so that both see the same cache state, their output dropped;
# sets best_ref and best_ours to the best run of each, in microseconds.
best_of() {
  best_ref=999999999; best_ours=999999999
  i=0
  while [ $i -lt "$1" ]; do
    t0=$(date +%s%N); reference >/dev/null; t1=$(date +%s%N)
    ours >/dev/null 2>&1; t2=$(date +%s%N)
    a=$(( (t1 - t0) / 1000 )); b=$(( (t2 - t1) / 1000 ))
    [ $a -lt $best_ref ] && best_ref=$a
    [ $b -lt $best_ours ] && best_ours=$b
    i=$((i + 1))
  done
}

# Best of $runs runs of a command, its output dropped, in milliseconds.
best_ms() {
  best=999999999
  i=0
  while [ $i -lt "$runs" ]; do
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    t=$(( (t1 - t0) / 1000 ))
    [ $t -lt $best ] && best=$t
    i=$((i + 1))
  done
  echo "$(echo "scale=1; $best / 1000" | bc)"
}
