#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
# The dev workflow of CMakePresets.json, in build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-deps.sh"
cd "$root"
cmake --workflow --preset dev
