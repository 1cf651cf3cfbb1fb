#!/usr/bin/env bash
# Builds the program, its tools and its tests in build/.
#
# Configures and builds Tessaro in build/ beside the sources (the dev preset of
# CMakePresets.json). The program and its settings files end up in build/bin/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

cd "$root"
cmake --preset dev >/dev/null
cmake --build --preset dev
