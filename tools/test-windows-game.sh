#!/usr/bin/env bash
# Builds the Windows game and plays it and its tests under Wine.
#
# The Windows game itself, built here and played under Wine: builds Qt for
# Windows (or finds it cached), tessaro.exe and the zip (tools/package-windows.sh),
# runs the widget and core tests of the Windows build under Wine, and plays the
# journey of tests/windows/test_wine_journey.py on a private X server, timing
# its start beside the Linux build's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh
bash tools/install-deps.sh --no-recommends xclip
zip="$(bash tools/package-windows.sh)"
echo "== $(basename "$zip"): $(stat -c %s "$zip") bytes; tessaro.exe $(unzip -l "$zip" | awk '/tessaro.exe/ {print $1}') bytes"

export TESSARO_WINE_PREFIX="$root/build-windows/wine-prefix"
trap 'WINEPREFIX="$TESSARO_WINE_PREFIX" wineserver --kill >/dev/null 2>&1 || true' EXIT
# The widget tests measure text in the fonts of Windows' own platform (the
# off-screen one has none there), so they run on a private X server. Wine reads
# the machine's fonts once per prefix, which takes minutes: one test first, on
# its own and without a time limit, so that no test waits for it.
TESSARO_QT_WINDOWS="$(bash tools/build-qt-windows.sh)" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'export TESSARO_WINE_DISPLAY="$DISPLAY"
             tools/wine-run.sh build-windows-game/tests/tessaro_ui_tests.exe \
                 --gtest_filter=FontsTest.* >/dev/null
             ctest --preset windows-game'

# The Linux build, for the start-up time beside it.
bash tools/build.sh >/dev/null
mkdir -p build-windows-game/e2e
E2E_ARTIFACTS="$root/build-windows-game/e2e" /usr/bin/python3 tests/windows/test_wine_journey.py \
    build-windows-game/bin/tessaro.exe resources/data build/bin/tessaro
