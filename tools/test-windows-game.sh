#!/usr/bin/env bash
# Builds the Windows game and plays it and its tests under Wine.
#
# The Windows game itself, built here and played under Wine: builds Qt for
# Windows (or finds it cached), tessaro.exe, the zip and the installer
# (tools/package-windows.sh), runs the widget and core tests of the Windows
# build under Wine, plays the journey of tests/windows/test_wine_journey.py on
# a private X server, timing its start beside the Linux build's, checks what
# the zip carries (the notices, and a relink kit that links the same program
# again), installs, starts and uninstalls the game with its installer and
# starts tessaro.exe alone (tests/windows/test_wine_install.py), and prints
# how well a race's waits keep their pace under Wine beside Linux.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh
bash tools/install-deps.sh --no-recommends xclip nsis
mapfile -t packages < <(bash tools/package-windows.sh)
zip="${packages[0]}"
setup="${packages[1]}"
stage="${zip%.zip}"
version="$(sed -n 's/^project(tessaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
echo "== $(basename "$zip"): $(stat -c %s "$zip") bytes; tessaro.exe $(stat -c %s "$stage/tessaro.exe") bytes"
echo "== $(basename "$setup"): $(stat -c %s "$setup") bytes"

export TESSARO_WINE_PREFIX="$root/build-windows/wine-prefix"
trap 'WINEPREFIX="$TESSARO_WINE_PREFIX" wineserver --kill >/dev/null 2>&1 || true' EXIT
TESSARO_QT_WINDOWS="$(bash tools/build-qt-windows.sh)"
export TESSARO_QT_WINDOWS
# The widget tests measure text in the fonts of Windows' own platform (the
# off-screen one has none there), so they run on a private X server. Wine reads
# the machine's fonts once per prefix, which takes minutes: one test first, on
# its own and without a time limit, so that no test waits for it.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'export TESSARO_WINE_DISPLAY="$DISPLAY"
             tools/wine-run.sh build-windows-game/tests/tessaro_ui_tests.exe \
                 --gtest_filter=FontsTest.* >/dev/null
             ctest --preset windows-game'

# The Linux build, for the start-up time and the pace beside it.
bash tools/build.sh >/dev/null
mkdir -p build-windows-game/e2e
status=0
E2E_ARTIFACTS="$root/build-windows-game/e2e" /usr/bin/python3 tests/windows/test_wine_journey.py \
    build-windows-game/bin/tessaro.exe resources/data build/bin/tessaro || status=1
/usr/bin/python3 tests/windows/test_packages.py "$zip" "$TESSARO_QT_WINDOWS" || status=1
E2E_ARTIFACTS="$root/build-windows-game/e2e" /usr/bin/python3 tests/windows/test_wine_install.py \
    "$setup" "$stage" "$version" || status=1

echo "== The pace of a race's waits at .05 s, under Wine:"
tools/wine-run.sh build-windows-game/bin/tessaro-pace-bench.exe
echo "== and on Linux:"
build/bin/tessaro-pace-bench
exit $status
