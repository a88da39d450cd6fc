#!/bin/sh
# Builds and runs every test: the thread suites under ThreadSanitizer, then everything
# (unit tests, data checks, short fuzz runs) under AddressSanitizer + UBSan; the benchmarks are
# built there too, so they keep compiling, but not run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-packages.sh"
jobs=$(nproc)
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

clang_args="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"

# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build/tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug $clang_args \
  -DMJ_TSAN=ON -DMJ_DATA=OFF
cmake --build "$root/build/tsan" --target thread_tests -j "$jobs"
(cd "$root/build/tsan" && ctest -L thread --output-on-failure -j "$jobs")

# shellcheck disable=SC2086
cmake -S "$root" -B "$root/build/test" -G Ninja -DCMAKE_BUILD_TYPE=Debug $clang_args \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DMJ_SANITIZE=ON -DMJ_FUZZ=ON -DMJ_BENCH=ON
cmake --build "$root/build/test" -j "$jobs"
cd "$root/build/test"
ctest --output-on-failure -j "$jobs"
