#!/bin/sh
# Builds VELTRANO (optimised) and starts it in the current directory.
# Arguments are passed on (the command list file).
set -e
here="$(pwd)"
root="$(cd "$(dirname "$0")/.." && pwd)"
sh "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELTRANO_TESTS=OFF >/dev/null
cmake --build "$root/build"
cd "$here"
exec "$root/build/veltrano" "$@"
