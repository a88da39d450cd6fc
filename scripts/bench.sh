#!/bin/sh
# Builds the benchmarks (Release) and runs them all.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-packages.sh"
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMJ_TESTS=OFF -DMJ_BENCH=ON
cmake --build "$root/build/bench"
for program in "$root"/build/bench/bin/*Bench; do
  [ -x "$program" ] && "$program"
done
