#!/usr/bin/env bash
# Builds Tessaplume with its tests and runs every test; ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TESSAPLUME_BUILD_DIR:-build}
bash scripts/build.sh -DTESSAPLUME_BUILD_TESTS=ON
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)" "$@"
