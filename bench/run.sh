#!/usr/bin/env bash
# Installs what is missing, builds the benchmark, and runs it. Linux only.
#
#     bench/run.sh [ARGUMENT ...]      see bench/run.sh --help; without arguments it takes about a minute
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

(
    cd "$root"
    cmake/install-packages.sh
    [[ -f build/release/build.ninja ]] || cmake --preset release
    cmake --build --preset release --target trnvek-bench
) >&2

exec "$root/build/release/bin/trnvek-bench" "$@"
