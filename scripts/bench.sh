#!/usr/bin/env bash
# Builds the benchmarks and runs each one; every program prints its own figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh -DTESSAPLUME_BUILD_BENCHMARKS=ON
for program in "${TESSAPLUME_BUILD_DIR:-build}"/bench/*; do
    [ -x "$program" ] || continue
    echo "== $(basename "$program")"
    "$program"
done
