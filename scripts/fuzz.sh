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
# Each target runs on one core; as many run at once as there are cores, each for its full time.
run_target() {
    local target=$1 name seeds found
    name=$(basename "$target")
    seeds=bench/fuzz/corpus/$name
    found=build-fuzz/corpus/$name
    mkdir -p "$found"
    [[ -d "$seeds" ]] || seeds=
    # A single input that takes 25 s is a hang worth keeping, however loaded the machine.
    if "$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 \
        -artifact_prefix=build-fuzz/crashes/"$name"- "$found" ${seeds:+"$seeds"} \
        >"build-fuzz/$name.log" 2>&1; then
        echo 0 >"build-fuzz/$name.status"
    else
        echo "$?" >"build-fuzz/$name.status"
    fi
}
targets=()
for target in build-fuzz/*Fuzzer; do
    name=$(basename "$target")
    [[ -z "$filter" || "$name" == *"$filter"* ]] || continue
    targets+=("$target")
done
for target in "${targets[@]}"; do
    rm -f "build-fuzz/$(basename "$target").status"
    while (( $(jobs -rp | wc -l) >= $(nproc) )); do
        wait -n || true
    done
    run_target "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
    name=$(basename "$target")
    log=build-fuzz/$name.log
    echo "== $name for ${seconds} s"
    if [[ "$(cat "build-fuzz/$name.status" 2>/dev/null)" == 0 ]]; then
        grep -E '^#[0-9]+[[:space:]]+DONE' "$log" || tail -n 2 "$log"
    else
        cat "$log"
        failed=1
    fi
done
exit "$failed"
