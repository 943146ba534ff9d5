#!/bin/sh
# Builds everything from scratch with AddressSanitizer and
# UndefinedBehaviorSanitizer, warnings as errors, and runs every test; then
# the core tests once more in one process in shuffled order, so that a test
# leaning on another's leftovers fails; then the directory-search tests,
# whose reading threads share a listing, under ThreadSanitizer. Debian's
# packaging tools are for the test that builds and checks the package.
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh build-essential debhelper lintian
rm -rf build-test build-tsan
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_SANITIZE=ON -DVELTRANO_TESTS=ON \
  -DVELTRANO_WERROR=ON
cmake --build build-test
(cd build-test && ctest --output-on-failure -j2 --timeout 120)
build-test/tests/tests_core --gtest_shuffle --gtest_brief=1

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELTRANO_TSAN=ON -DVELTRANO_TESTS=ON \
  -DVELTRANO_WERROR=ON
cmake --build build-tsan --target tests_platform
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/tests_platform --gtest_filter='DosDisk.*' --gtest_brief=1
