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

# One build at a time: a second run waits here, then finds the first one's Qt.
exec 9>"$cache/qt-$upstream-windows-x64.lock"
if ! flock -n 9; then
    echo "Another run is building Qt $upstream for Windows; waiting for it ..." >&2
    flock 9
fi
if [ -f "$prefix/.complete" ]; then
    echo "Qt $upstream for Windows is cached in $prefix" >&2
    echo "$prefix"
    exit 0
fi

work="$(mktemp -d "$cache/qt-$upstream-build.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

# The source package comes through a private apt configuration in the work
# folder: the machine's own Debian entries, as source entries, with their own
# lists and cache. The machine's apt setup is left as it was found.
apt="$work/apt"
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
: >"$apt/sources.list"
if [ -f /etc/apt/sources.list ]; then
    sed -n -E 's/^deb[[:space:]]/deb-src /p' /etc/apt/sources.list >"$apt/sources.list"
fi
for entry in /etc/apt/sources.list.d/*.sources; do
    [ -f "$entry" ] || continue
    sed -E 's/^Types:.*$/Types: deb-src/' "$entry" >"$apt/parts/$(basename "$entry")"
done
for entry in /etc/apt/sources.list.d/*.list; do
    [ -f "$entry" ] || continue
    sed -n -E 's/^deb[[:space:]]/deb-src /p' "$entry" >"$apt/parts/$(basename "$entry")"
done
private_apt=(-o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o APT::Sandbox::User=root
    -o Debug::NoLocking=1)
echo "Fetching Debian's source of Qt $version ..." >&2
apt-get "${private_apt[@]}" update -qq >&2
apt-get "${private_apt[@]}" source -qq qt6-base="$version" >&2
src="$(dirname "$(find "$work" -mindepth 2 -maxdepth 2 -name .cmake.conf | head -n1)")"
[ -f "$src/CMakeLists.txt" ] || {
    echo "The source of qt6-base $version did not unpack." >&2
    exit 1
}

multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
started=$(date +%s)
# Only what tessaro.exe links is built: Core, Gui, Widgets and Test (for its
# tests), the Windows and off-screen platforms and the JPEG reader, with Qt's
# own copies of its third-party libraries inside, so the program needs no DLL.
# No networking, SQL, printing, XML or D-Bus, and no Direct2D platform plugin
# (Direct2D 1.1 off): the Direct2D feature itself stays, because Qt Gui builds
# its DirectWrite text engine and font database, which the Windows platform
# draws text with, only with it. The Windows platform of this Qt does not build
# without OpenGL, which it then loads at run time only when asked. The tablet
# feature needs a header Debian's source leaves out.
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
    -DFEATURE_opengl=ON -DFEATURE_opengl_dynamic=ON -DFEATURE_vulkan=OFF \
    -DFEATURE_direct2d=ON -DFEATURE_direct2d1_1=OFF \
    -DFEATURE_gif=OFF -DFEATURE_ico=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_pkg_config=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF \
    -DFEATURE_jpeg=ON -DFEATURE_png=ON \
    -DFEATURE_system_freetype=OFF -DFEATURE_freetype=ON \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_harfbuzz=ON \
    -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_system_libb2=OFF >&2
cmake --build "$work/build" >&2
cmake --install "$work/build" >&2
# What the Windows game's notices are made from: Qt's licence texts and each
# bundled library's attribution record with the licence files it names.
notices="$prefix/notices"
mkdir -p "$notices"
cp -r "$src/LICENSES" "$notices/"
cp "$src/debian/copyright" "$notices/debian-copyright" 2>/dev/null || true
(cd "$src" && find src -name qt_attribution.json -print0 | while IFS= read -r -d '' record; do
    mkdir -p "$notices/$(dirname "$record")"
    cp "$record" "$notices/$record"
    find "$(dirname "$record")" -maxdepth 1 -type f \( -iname 'LICENSE*' -o -iname 'COPYING*' \
        -o -iname 'NOTICE*' -o -iname '*LICENSE.txt' -o -iname 'README*' \) \
        -exec cp {} "$notices/$(dirname "$record")/" \;
done)
echo "$upstream $version built in $(($(date +%s) - started)) s" >"$prefix/.complete"
echo "Qt $upstream for Windows built in $(($(date +%s) - started)) s, installed in $prefix" >&2
echo "$prefix"
