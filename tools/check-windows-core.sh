#!/usr/bin/env bash
# Builds the Qt-free core library for Windows with MinGW-w64, so the Windows
# side of the platform layer keeps compiling.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-deps.sh" cmake ninja-build g++-mingw-w64-x86-64-posix

cmake -S "$root" -B "$root/build-windows" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
    -DTESSARO_WITH_QT=OFF -DTESSARO_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build-windows" --target tessaro_core
echo "The core library builds for Windows."
