#!/usr/bin/env bash
# Cross-builds protobuf, Abseil and GoogleTest for Windows from Debian's sources, unless that is done already.
#
#     cmake/build-windows-dependencies.sh PREFIX
set -euo pipefail
shopt -s nullglob

prefix=$1
toolchain=$(cd "$(dirname "$0")" && pwd)/mingw.cmake

# Several checkouts may share the prefix. One that an interrupted run left behind lacks the mark, and is made anew.
mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
[[ -e $prefix/complete ]] && exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Source packages come from wherever the machine gets its binary ones. Its own configuration stays as it is.
fetch_sources() {
    mkdir -p sources.d lists/partial cache
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.{list,sources}; do
        [[ -f $file ]] || continue
        sed -E 's/^Types:.*/Types: deb-src/; /^deb-src /d; s/^deb /deb-src /' "$file" >"sources.d/$(basename "$file")"
    done
    local apt=(apt-get -qq -o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/sources.d"
        -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o "APT::Sandbox::User=$(id -un)")
    # A repository other than Debian's may offer no sources, which does no harm.
    "${apt[@]}" update || true
    "${apt[@]}" source protobuf abseil
}

build() {
    local name=$1 source=$2
    echo "Cross-building $name" >&2
    if ! {
        cmake -S "$source" -B "build-$name" -G Ninja --toolchain "$toolchain" -DCMAKE_BUILD_TYPE=MinSizeRel \
            -DCMAKE_CXX_STANDARD=17 -DCMAKE_INSTALL_PREFIX="$prefix" "${@:3}" &&
            cmake --build "build-$name" --target install
    } >log 2>&1; then
        cat log >&2
        return 1
    fi
}

fetch_sources >/dev/null
rm -rf "$prefix"
# Shared, or the host and the library would each get a descriptor pool of their own.
build protobuf protobuf-*/ -Dprotobuf_BUILD_SHARED_LIBS=ON -Dprotobuf_BUILD_TESTS=OFF \
    -Dprotobuf_BUILD_PROTOC_BINARIES=OFF -Dprotobuf_WITH_ZLIB=OFF
build abseil abseil-*/ -DABSL_PROPAGATE_CXX_STD=ON -DBUILD_TESTING=OFF
build googletest /usr/src/googletest
touch "$prefix/complete"
