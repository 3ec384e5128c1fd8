#!/usr/bin/env bash
# Builds Tessaplume with its tests and runs every test; prints the build time, the compiler
# cache's hits for this build (when CCACHE_STATSLOG names a fresh log) and the test time, and ends
# with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${TESSAPLUME_BUILD_DIR:-build}
build_start=$(date +%s)
bash scripts/build.sh -DTESSAPLUME_BUILD_TESTS=ON
echo "test: build took $(( $(date +%s) - build_start )) s"
if [ -n "${CCACHE_STATSLOG:-}" ] && [ -f "$CCACHE_STATSLOG" ]; then
    ccache --show-log-stats | grep -E '^ *(Cacheable calls|Hits|Misses|Uncacheable calls):' \
        | sed 's/^ */test: ccache /'
fi
cd "$build_dir"
test_start=$(date +%s)
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
echo "test: tests took $(( $(date +%s) - test_start )) s"
exit "$status"
