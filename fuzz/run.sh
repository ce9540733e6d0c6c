#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets, and runs them side by side.
#
#     fuzz/run.sh [SECONDS [TARGET ...]]      ten minutes and all targets by default; 0 only tries each seed once
#
# Each target has a folder below build/fuzz/runs/ for its log, the corpus that it grows from run to run, and any input
# that it has found to break a promise. To see such a finding again: build/fuzz/bin/trnvek-fuzz-TARGET FILE
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-600}
targets=("${@:2}")
((${#targets[@]})) || targets=(build netlist text translate)

cmake/install-packages.sh clang libclang-rt-dev
cmake --preset fuzz
cmake --build --preset fuzz
build/fuzz/bin/trnvek-fuzz-seeds build/fuzz/seeds

pids=()
for target in "${targets[@]}"; do
    folder=build/fuzz/runs/$target
    mkdir -p "$folder/corpus"
    run=(-runs=0)
    ((seconds == 0)) || run=(-max_total_time="$seconds" "$folder/corpus")
    # With as many features as a build has, the entropic schedule takes more time than the target.
    UBSAN_OPTIONS=print_stacktrace=1 "build/fuzz/bin/trnvek-fuzz-$target" -entropic=0 -timeout=10 \
        -malloc_limit_mb=256 -artifact_prefix="$folder/" "${run[@]}" "build/fuzz/seeds/$target" >"$folder/log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    log=build/fuzz/runs/${targets[i]}/log
    if wait "${pids[i]}"; then
        echo "${targets[i]}: $(grep -w DONE "$log")"
    else
        echo "${targets[i]} FAILED; the end of $log:"
        tail -n 60 "$log"
        status=1
    fi
done
exit $status
