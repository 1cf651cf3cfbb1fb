#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display to show the game on: run it on a virtual one with  xvfb-run -a -s "-screen 0 1280x1024x24" bash tools/run.sh" >&2
    exit 1
fi
exec "$root/build/bin/tessaro"
