#!/usr/bin/env bash
# Signs requests with an independent AWS Signature Version 4 signer (@smithy/signature-v4) and
# prints each one's Authorization header value. Requests come as JSON lines on stdin, see
# sigv4-sign.cjs.
# Installs the signer into <build>/test-tools on first use (TESSAPLUME_BUILD_DIR, default "build").
# "sigv4-sign.sh --install" only installs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build_dir="${TESSAPLUME_BUILD_DIR:-build}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
tools="$build_dir/test-tools"
marker="$tools/node_modules/@smithy/signature-v4/package.json"
hash_marker="$tools/node_modules/@aws-crypto/sha256-js/package.json"

if [ ! -f "$marker" ] || [ ! -f "$hash_marker" ]; then
    mkdir -p "$tools"
    # One installer at a time when several test processes start together.
    exec 9>"$tools/.install.lock"
    flock 9
    if [ ! -f "$marker" ] || [ ! -f "$hash_marker" ]; then
        npm install --prefix "$tools" --no-audit --no-fund --loglevel=error \
            @smithy/signature-v4@5 @aws-crypto/sha256-js@5 >&2
    fi
    flock -u 9
fi
[ "${1:-}" = "--install" ] && exit 0

exec env TESSAPLUME_TEST_TOOLS="$tools" node "$here/sigv4-sign.cjs"
