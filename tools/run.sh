#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Without a display the game has nowhere to show. That is said at once, with a
# command that runs it on a virtual display and works as pasted; the install and
# the build still run, so that the command then starts the game straight away.
hint=""
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    hint="xvfb-run -a -s \"-screen 0 1280x1024x24\" bash $(printf '%q' "$0")"
    echo "No display to show the game on. Once it is built, run it on a virtual one with:" >&2
    echo "    $hint" >&2
fi

bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"

if [ -n "$hint" ]; then
    echo "Built. To play on a virtual display, run:" >&2
    echo "    $hint" >&2
    exit 1
fi
exec "$root/build/bin/tessaro"
