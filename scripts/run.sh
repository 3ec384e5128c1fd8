#!/usr/bin/env bash
# Builds Tessaplume and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh -DTESSAPLUME_BUILD_TESTS=OFF
exec "${TESSAPLUME_BUILD_DIR:-build}/bin/tessaplume" "$@"
