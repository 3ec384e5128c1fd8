#!/usr/bin/env bash
# Builds the fuzz targets of every parser of outside input with clang and runs each for a while,
# starting from its seed corpus in bench/fuzz/corpus/<target>/. Inputs a run finds go to
# build-fuzz/corpus/<target>/, never into the repository's seeds; an input that breaks a target
# is kept in build-fuzz/crashes/ and its report printed whole.
# Usage: scripts/fuzz.sh [seconds per target (60)] [target name filter]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
seconds=${1:-60}
filter=${2:-}
cmake -S bench/fuzz -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build build-fuzz --parallel "$(nproc)"
mkdir -p build-fuzz/crashes
failed=0
for target in build-fuzz/*Fuzzer; do
    name=$(basename "$target")
    [[ -z "$filter" || "$name" == *"$filter"* ]] || continue
    seeds=bench/fuzz/corpus/$name
    found=build-fuzz/corpus/$name
    mkdir -p "$found"
    [[ -d "$seeds" ]] || seeds=
    log=build-fuzz/$name.log
    echo "== $name for ${seconds} s"
    # A single input that takes 25 s is a hang worth keeping, however loaded the machine.
    if "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
        -artifact_prefix=build-fuzz/crashes/"$name"- "$found" ${seeds:+"$seeds"} >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 2 "$log"
    else
        cat "$log"
        failed=1
    fi
done
exit "$failed"
