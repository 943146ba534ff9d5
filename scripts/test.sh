#!/bin/sh
# Builds everything from scratch with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
rm -rf build-test
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON -DVELTRANO_TESTS=ON
cmake --build build-test
cd build-test
ctest --output-on-failure -j2 --timeout 120
