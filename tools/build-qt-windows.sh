#!/usr/bin/env bash
# Builds a small static Qt for 64-bit Windows from Debian's own source package
# of the Qt this machine already has, cross-compiled with MinGW-w64 against the
# machine's Qt tools (moc, rcc, uic), and installs it into a cache folder
# outside the tree. Prints that folder. A second run finds it and builds
# nothing. With --cached it builds nothing either: it prints the folder when Qt
# is there and fails when it is not.
#
# The cache is keyed by the Qt version and this script's own hash (with the
# toolchain file), so a change here builds a fresh Qt beside the old one.
#   TESSARO_CACHE_DIR  where the cache lives (default ~/.cache/tessaro)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
toolchain="$root/cmake/mingw-w64.cmake"

bash "$root/tools/install-deps.sh" --no-recommends \
    cmake ninja-build g++-mingw-w64-x86-64-posix dpkg-dev xz-utils qt6-base-dev >&2

version="$(dpkg-query -W -f='${Version}' qt6-base-dev)" # e.g. 6.4.2+dfsg-10
upstream="${version%%+*}"
upstream="${upstream%%-*}"
key="$(cat "${BASH_SOURCE[0]}" "$toolchain" | sha256sum | cut -c1-12)"
cache="${TESSARO_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tessaro}"
prefix="$cache/qt-$upstream-windows-x64-$key"

if [ -f "$prefix/.complete" ]; then
    echo "Qt $upstream for Windows is cached in $prefix" >&2
    echo "$prefix"
    exit 0
fi
if [ "${1:-}" = "--cached" ]; then
    echo "Qt $upstream for Windows is not cached (it would be in $prefix)" >&2
    exit 1
fi
mkdir -p "$cache"

# Source packages: add deb-src to the machine's own Debian entry, whichever of
# the two forms it uses, and read the lists again.
if ! apt-get source --print-uris qt6-base="$version" >/dev/null 2>&1; then
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -i -E 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb deb-src/' \
            /etc/apt/sources.list.d/debian.sources
    fi
    if [ -f /etc/apt/sources.list ]; then
        sed -n -E 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >/etc/apt/sources.list.d/tessaro-src.list
    fi
    apt-get update -qq >&2
fi

work="$(mktemp -d "$cache/qt-$upstream-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"
echo "Fetching Debian's source of Qt $version ..." >&2
apt-get source -qq qt6-base="$version" >&2
src="$(dirname "$(find "$work" -mindepth 2 -maxdepth 2 -name .cmake.conf | head -n1)")"
[ -f "$src/CMakeLists.txt" ] || {
    echo "The source of qt6-base $version did not unpack." >&2
    exit 1
}

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
started=$(date +%s)
# The game uses widgets, images and its own files: everything else is off.
# Qt's own copies of its third-party libraries are built in, so the program
# needs no DLL. The tablet feature needs a header Debian's source leaves out;
# the Windows platform plugin of this Qt needs OpenGL (loaded at run time).
cmake -S "$src" -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake" \
    -DBUILD_SHARED_LIBS=OFF \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_network=OFF -DFEATURE_sql=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF \
    -DFEATURE_testlib=ON \
    -DFEATURE_tabletevent=OFF \
    -DFEATURE_opengl=ON -DFEATURE_opengl_dynamic=ON \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_pkg_config=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_jpeg=ON -DFEATURE_png=ON \
    -DFEATURE_system_freetype=OFF -DFEATURE_freetype=ON \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_harfbuzz=ON \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_libb2=OFF >&2
cmake --build "$work/build" >&2
cmake --install "$work/build" >&2
echo "$upstream $version built in $(($(date +%s) - started)) s" >"$prefix/.complete"
echo "Qt $upstream for Windows built in $(($(date +%s) - started)) s, installed in $prefix" >&2
echo "$prefix"
