#!/usr/bin/env bash
# Installs the release build into a scratch folder, checks its headers and exports, and builds two hosts that know
# nothing but that package: the example host, which it runs, and the one in the README.
set -euo pipefail
cd "$(dirname "$0")/.."

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --build --preset release --target trnvek
cmake --install build/release --prefix "$scratch/prefix" >/dev/null

fail() {
    echo "$1" >&2
    exit 1
}

include=$scratch/prefix/include
for header in "$include"/trnvek/*_*.h; do
    grep -qF "<trnvek/${header##*/}>" "$include/trnvek/trnvek.h" || fail "trnvek.h does not include ${header##*/}"
done

# This machine has Abseil, so no compiler would tell us that a host needs it.
if grep -rE 'absl(/|::)' "$scratch/prefix" -I; then fail "The package needs Abseil"; fi

(cd "$include" && find trnvek -name '*.h') |
    xargs -P "$(nproc)" -I HEADER \
        c++ -std=c++17 -Wall -Wextra -Werror -fsyntax-only -I "$include" -include HEADER -x c++ /dev/null ||
    fail "A header does not compile on its own"

# Our classes are named in upper case; one that is exported must be one that a header declares. Instances of the
# standard library's templates do not count: g++ exports them even for a hidden enum.
class_names() { grep -owE '[A-Z][A-Z0-9_]+' | sort -u; }
library=$(find "$scratch/prefix" -name libtrnvek.so)
nm -D --defined-only "$library" | grep -vE ' _ZN?K?St' | c++filt | class_names >"$scratch/exported"
grep -rhv '^ *//' "$include" | class_names >"$scratch/declared"
private=$(comm -23 "$scratch/exported" "$scratch/declared")
[[ -z $private ]] || fail "The library exports what no header declares: $private"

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
