#!/usr/bin/env bash
# Installs what is missing and runs clang-tidy, with the checks of .clang-tidy. Any finding fails it.
#
#     cmake/tidy.sh [FILE ...]      paths from the project's root; by default every source in src/ and examples/
set -euo pipefail
cd "$(dirname "$0")/.."

files=("$@")
((${#files[@]})) || files=(src/*/*.cpp examples/*/*.cpp)

cmake/install-packages.sh clang-tidy
cmake --preset release
# One command generates all the schemas' headers, and nothing else needs building.
cmake --build --preset release --target generated/trnvek/pb/graph.pb.h

# The count that is filtered out is that of the findings in other libraries' headers.
printf '%s\0' "${files[@]}" |
    xargs -0 -n 1 -P "${JOBS:-$(getconf _NPROCESSORS_ONLN)}" clang-tidy -p build/release --quiet 2>&1 |
    sed '/^[0-9]* warnings\? generated\.$/d'
