#!/usr/bin/env bash
# Runs a Windows program under Wine, with no screen unless one is named:
#   tools/wine-run.sh PROGRAM.exe [ARGUMENTS...]
# The cross build's tests run through this (CMAKE_CROSSCOMPILING_EMULATOR), in
# the Wine prefix that TESSARO_WINE_PREFIX names, or else one kept in the user's
# cache folder. The prefix is made on first use; runs that start together wait
# for it.
set -Eeuo pipefail
# A run that ends before the program starts says which step failed: CTest shows
# only what a failed test printed.
trap 'echo "wine-run.sh: \"$BASH_COMMAND\" failed with status $?" >&2' ERR

if (($# < 1)); then
    echo "usage: $0 PROGRAM.exe [ARGUMENTS...]" >&2
    exit 2
fi
if ! command -v wine >/dev/null; then
    echo "wine is not installed: run tools/test-windows.sh, which installs it" >&2
    exit 2
fi
prefix="${TESSARO_WINE_PREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro/wine-prefix}"

export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko download prompts when the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
# The same ANSI code page (1252) wherever the tests run.
export LC_ALL=C.UTF-8
# No screen, unless TESSARO_WINE_DISPLAY names an X display for the program's
# windows (the widget tests and the journey run on a private Xvfb).
unset DISPLAY WAYLAND_DISPLAY
if [ -n "${TESSARO_WINE_DISPLAY:-}" ]; then
    export DISPLAY="$TESSARO_WINE_DISPLAY"
fi

mkdir -p "$(dirname "$prefix")"
# The first run makes the prefix; a run that finds no Wine server starts one that
# stays up 20 seconds after its last program, which saves a second a start. What
# Wine leaves running gets neither the lock (fd 9), which would keep the next
# run waiting, nor our output, which CTest would wait for until the server ends.
# Starting Wine's own services early only saves time: when it fails, the
# program still runs, and Wine starts them itself.
(
    flock 9
    if [ ! -f "$prefix/system.reg" ]; then
        wineboot --init </dev/null >/dev/null 2>&1 9>&-
        wineserver --wait 9>&-
    fi
    if wineserver --persistent=20 </dev/null >/dev/null 2>&1 9>&-; then
        wineboot </dev/null >/dev/null 2>&1 9>&- ||
            echo "wine-run.sh: wineboot failed (status $?); running the program anyway" >&2
    fi
) 9>"$prefix.lock"
exec wine "$@"
