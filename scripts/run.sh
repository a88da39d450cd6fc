#!/bin/sh
# Builds the trainer (Release) with its data files and starts it.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/ensure-packages.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMJ_TESTS=OFF
cmake --build "$root/build/release"
exec "$root/build/release/bin/scoredrill"
