#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-deps.sh"
bash "$root/tools/build.sh"
ctest --test-dir "$root/build" --output-on-failure --parallel 2 --timeout 300
