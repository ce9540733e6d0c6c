#!/usr/bin/env bash
# Installs what is missing, cross-builds trnvek.dll, the example host and the tests, and runs them under Wine.
# The dependencies take some minutes the first time, and are then kept in ${XDG_CACHE_HOME:-~/.cache}/trnvek.
#
#     cmake/test-windows.sh [CMAKE_OPTION ...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake/install-packages.sh g++-mingw-w64-x86-64-posix wine64 wine dpkg-dev googletest

# Whatever could change the dependencies goes into the name of their folder.
key=$(dpkg-query -W g++-mingw-w64-x86-64-posix libprotobuf-dev libabsl-dev googletest |
    cat - cmake/build-windows-dependencies.sh cmake/mingw.cmake | cksum | cut -d' ' -f1)
prefix=${XDG_CACHE_HOME:-$HOME/.cache}/trnvek/windows-$key
cmake/build-windows-dependencies.sh "$prefix"

# CMake would otherwise stay with the packages that it found under an earlier prefix.
cmake --preset windows -U '*_DIR' -DCMAKE_PREFIX_PATH="$prefix" "$@"
cmake --build --preset windows

# A program that misses a DLL ends with exit code 53 and says nothing.
folder_of() { dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")"; }
WINEPATH="$prefix/bin;$(folder_of libstdc++-6.dll);$(folder_of libwinpthread-1.dll)"
export WINEPATH WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=;winedbg.exe=d'

# With a Wine folder of its own, a run neither meets nor stops the server of another.
WINEPREFIX=$(mktemp -d)
export WINEPREFIX
trap 'wineserver -k || true; rm -rf "$WINEPREFIX"' EXIT

# A server that stays up saves every test seconds; should we be killed, it leaves after five idle minutes.
# Its processes must not hold on to our output.
wineserver -p300 </dev/null >/dev/null 2>&1
timeout 300 wineboot --init </dev/null >/dev/null 2>&1

# Wine, under load, now and then ends a test's process without a word, so a test that fails gets one more run.
ctest --preset windows --parallel "$(nproc)" --repeat until-pass:2

rm -f build/windows/{linux,windows}.translate
./run.sh build --translate build/windows/linux.translate
timeout 300 wine build/windows/bin/trnvek-host.exe build --translate build/windows/windows.translate
cmp build/windows/{linux,windows}.translate
echo "Windows and Linux write the same translate stream"
