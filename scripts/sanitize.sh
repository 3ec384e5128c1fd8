#!/usr/bin/env bash
# Builds Tessaplume and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# ./build-sanitize (-DTESSAPLUME_SANITIZE=ON) and runs every test there: a report ends its
# process and fails its test. The leak check passes over only the system libraries' own leaks
# that scripts/sanitizer/leaks.supp names. With --whole, each test executable then also runs all
# of its tests in one process, side by side, its output kept in build-sanitize/tests/.
# Usage: scripts/sanitize.sh [--whole] [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
whole=0
if [[ "${1:-}" == --whole ]]; then
    whole=1
    shift
fi
bash scripts/setup.sh
build_dir=${TESSAPLUME_BUILD_DIR:-build-sanitize}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSAPLUME_BUILD_TESTS=ON \
    -DTESSAPLUME_SANITIZE=ON >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)"
cd "$build_dir"
status=0
ctest --output-on-failure --parallel "$(nproc)" "$@" || status=$?
if ((whole)); then
    # shellcheck source=/dev/null
    source ./sanitizer-environment.sh
    export QT_QPA_PLATFORM=offscreen
    suites=(tests/tp_*_tests)
    for suite in "${suites[@]}"; do
        ("$suite" >"$suite.whole.log" 2>&1; echo "$?" >"$suite.whole.status") &
    done
    wait
    for suite in "${suites[@]}"; do
        if [[ "$(cat "$suite.whole.status")" == 0 ]]; then
            echo "sanitize: $suite whole: $(grep -E '^\[  PASSED  \]' "$suite.whole.log")"
        else
            echo "sanitize: $suite whole failed; the end of $suite.whole.log:"
            tail -n 80 "$suite.whole.log"
            status=1
        fi
    done
fi
exit "$status"
