#!/usr/bin/env bash
# Installs what is missing, builds the example host, and runs it.
#
#     ./run.sh [ARGUMENT ...]      see ./run.sh --help; without arguments it shows what the library does
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)

# Standard input and output belong to the host, which also keeps the caller's directory.
(
    cd "$root"
    cmake/install-packages.sh
    [[ -f build/release/build.ninja ]] || cmake --preset release
    cmake --build --preset release --target trnvek-host
) </dev/null >&2

exec "$root/build/release/bin/trnvek-host" "$@"
