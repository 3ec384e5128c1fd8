#!/usr/bin/env bash
# Starts the S3 emulator on loopback for tests and benchmarks, in the foreground:
#   s3rver.sh PORT DATA_DIR [CERT_PEM KEY_PEM] [BUCKET...]
# Installs s3rver 3 into <build>/test-tools on first use (TESSAPLUME_BUILD_DIR, default "build").
# With a certificate and key it serves HTTPS; every BUCKET exists from the start.
# "s3rver.sh --install" only installs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build_dir="${TESSAPLUME_BUILD_DIR:-build}"
case "$build_dir" in /*) ;; *) build_dir="$root/$build_dir" ;; esac
tools="$build_dir/test-tools"
bin="$tools/node_modules/.bin/s3rver"

if [ ! -x "$bin" ]; then
    mkdir -p "$tools"
    # One installer at a time when several test processes start together.
    exec 9>"$tools/.install.lock"
    flock 9
    if [ ! -x "$bin" ]; then
        npm install --prefix "$tools" --no-audit --no-fund --loglevel=error s3rver@3 >&2
    fi
    flock -u 9
fi
[ "${1:-}" = "--install" ] && exit 0

port="$1"
data_dir="$2"
shift 2
args=(--address 127.0.0.1 --port "$port" --directory "$data_dir" --silent --no-vhost-buckets)
if [ $# -ge 2 ] && [ -f "$1" ] && [ -f "$2" ]; then
    args+=(--cert "$1" --key "$2")
    shift 2
fi
for bucket in "$@"; do
    args+=(--configure-bucket "$bucket")
done
mkdir -p "$data_dir"
# Continuation tokens of listings longer than one page use a cipher OpenSSL 3 keeps in its legacy
# provider; without it such listings fail with 500.
export NODE_OPTIONS="${NODE_OPTIONS:+$NODE_OPTIONS }--openssl-legacy-provider"
exec "$bin" "${args[@]}"
