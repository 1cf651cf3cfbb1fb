#!/usr/bin/env bash
# Runs the core's tests for Windows under Wine.
#
# Cross-builds the core library and its tests for Windows with MinGW-w64 (the
# windows-cross preset, in build-windows/) and runs them under Wine with no
# screen: the core tests, and the tests of the Windows side against the system
# itself (registry, starting programs, the shell, file marks, the ANSI code page).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh --no-recommends \
    cmake ninja-build g++-mingw-w64-x86-64-posix googletest wine wine64
bash tools/install-deps.sh qt6-base-dev

export TESSARO_WINE_PREFIX="$root/build-windows/wine-prefix"
# Nothing of Wine's stays behind.
trap 'WINEPREFIX="$TESSARO_WINE_PREFIX" wineserver --kill >/dev/null 2>&1 || true' EXIT

cmake --preset windows-cross >/dev/null
cmake --build --preset windows-cross
ctest --preset windows-cross

# Debian has no Qt for Windows, so the window layer and the program are compiled
# for Windows against this machine's Qt headers, syntax only: enough to catch
# code that builds on Linux alone.
qt=/usr/include/x86_64-linux-gnu/qt6
find shell setup race info platform -name '*.cpp' -print0 |
    xargs -0 -P2 -n1 x86_64-w64-mingw32-g++-posix -std=c++20 -Wall -Wextra -Werror \
        -Wno-attributes -fsyntax-only -I. -Ibuild-windows/generated \
        -I$qt -I$qt/QtCore -I$qt/QtGui -I$qt/QtWidgets
echo "The window layer's sources compile for Windows."
