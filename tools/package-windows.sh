#!/usr/bin/env bash
# Packs the Windows game as a zip.
#
# Builds the Windows game and packs tessaro-<version>-windows-x64.zip in
# build-windows-game/: tessaro.exe (static: Qt, its plugins and the C++
# run-time inside), the four data files, the licence and a short README. It
# runs wherever it is unpacked; see "Where your settings live" in README.md.
# Builds Qt for Windows first when it is not cached (tools/build-qt-windows.sh).
# Prints the zip's path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh --no-recommends \
    cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 \
    qt6-base-dev >&2
TESSARO_QT_WINDOWS="$(bash tools/build-qt-windows.sh)"
export TESSARO_QT_WINDOWS
export TESSARO_WINE_PREFIX="$root/build-windows/wine-prefix"

cmake --preset windows-game >&2
cmake --build --preset windows-game >&2

out="$root/build-windows-game"
version="$(sed -n 's/^project(tessaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
name="tessaro-$version-windows-x64"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/tessaro.exe" "$out/bin/tessaro.exe"
cp resources/data/agree.dat resources/data/horse.dat resources/data/speed.dat \
    resources/data/license.txt "$stage/"
cp resources/windows/README.txt "$stage/"
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$out/$name.zip"
