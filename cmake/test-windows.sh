#!/usr/bin/env bash
# Installs what is missing, cross-builds trnvek.dll, the example host and the tests, and runs them under Wine.
# The dependencies take some minutes the first time, and are then kept in ${XDG_CACHE_HOME:-~/.cache}/trnvek.
#
#     cmake/test-windows.sh [CMAKE_OPTION ...]
set -euo pipefail
cd "$(dirname "$0")/.."

cmake/install-packages.sh g++-mingw-w64-x86-64-posix wine64 wine dpkg-dev googletest

cache=${XDG_CACHE_HOME:-$HOME/.cache}/trnvek
versions=$(dpkg-query -W g++-mingw-w64-x86-64-posix libprotobuf-dev libabsl-dev googletest | cksum | cut -d' ' -f1)
prefix=$cache/windows-$versions
cmake/build-windows-dependencies.sh "$prefix"

cmake --preset windows -DCMAKE_PREFIX_PATH="$prefix" "$@"
cmake --build --preset windows

# A program that misses a DLL ends with exit code 53 and says nothing.
folder_of() { dirname "$(x86_64-w64-mingw32-g++-posix -print-file-name="$1")"; }
WINEPATH="$prefix/bin;$(folder_of libstdc++-6.dll);$(folder_of libwinpthread-1.dll)"
export WINEPATH WINEPREFIX=$cache/wine WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=;winedbg.exe=d'

# A server that stays up saves every test seconds. Its processes must not hold on to our output.
mkdir -p "$WINEPREFIX"
trap 'wineserver -k || true' EXIT
wineserver -p </dev/null >/dev/null 2>&1
wineboot --init </dev/null >/dev/null 2>&1

ctest --preset windows --parallel "$(getconf _NPROCESSORS_ONLN)"

./run.sh build --translate build/windows/linux.translate
wine build/windows/bin/trnvek-host.exe build --translate build/windows/windows.translate
cmp build/windows/{linux,windows}.translate
echo "Windows and Linux write the same translate stream"
