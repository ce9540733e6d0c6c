#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#
#     ./test.sh [PRESET [CMAKE_OPTION ...]]      PRESET is release (the default), debug or sanitize
set -euo pipefail
cd "$(dirname "$0")"

preset=${1:-release}
cmake/install-packages.sh
cmake --preset "$preset" "${@:2}"
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(getconf _NPROCESSORS_ONLN)"
