#!/usr/bin/env bash
# Builds the Debian package.
#
# Builds the Debian package tessaro_<version>_<arch>.deb in build-package/ (the
# package workflow of CMakePresets.json): a release build without tests
# (BUILD_TESTING=OFF, so neither GoogleTest nor Google Benchmark is needed),
# installed under /usr, packed by CPack with its library dependencies computed
# from the binary (dpkg-shlibdeps). Prints the package's path.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$root/build-package"

bash "$root/tools/install-deps.sh" --no-recommends \
    build-essential cmake ninja-build qt6-base-dev dpkg-dev file >&2

cd "$root"
rm -f "$out"/tessaro_*.deb
cmake --workflow --preset package >&2
ls "$out"/tessaro_*.deb
