#!/usr/bin/env bash
# Builds the fuzz targets of the remote parsers with clang and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target (60)]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-60}
cmake -S bench/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
for target in build-fuzz/*Fuzzer; do
    echo "== $(basename "$target") for ${seconds} s"
    "$target" -max_total_time="$seconds" -print_final_stats=0 2>&1 | tail -n 2
done
