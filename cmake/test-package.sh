#!/usr/bin/env bash
# Installs the release build into a scratch folder, and builds and runs two hosts that know nothing but that package:
# the example host, and the one in the README.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --build --preset release --target trnvek
cmake --install build/release --prefix "$scratch/prefix" >/dev/null

build_outside() {
    cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_CXX_FLAGS='-Wall -Wextra -Werror'
    cmake --build "$1/build"
}

cp -r examples/host "$scratch/host"
build_outside "$scratch/host"
"$scratch/host/build/trnvek-host"

readme_block() { sed -n "/^\`\`\`$1\$/,/^\`\`\`\$/p" README.md | grep -v '^```'; }
mkdir "$scratch/readme"
readme_block cmake >"$scratch/readme/CMakeLists.txt"
readme_block cpp >"$scratch/readme/main.cpp"
build_outside "$scratch/readme"
