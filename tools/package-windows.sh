#!/usr/bin/env bash
# Builds the Windows game and packs it two ways in build-windows-game/:
#   tessaro-<version>-windows-x64.zip        the portable game: tessaro.exe
#       (static: Qt, its plugins and the C++ run-time inside), the four data
#       files, README.txt, NOTICES.txt and the relink kit (relink\); it runs
#       wherever it is unpacked (see docs/settings.md);
#   tessaro-<version>-windows-x64-setup.exe  the installer (NSIS): the same
#       without the data files, so that each user's settings live in
#       %APPDATA%\Tessaro (packaging/windows/tessaro.nsi).
# NOTICES.txt (tools/windows_notices.py) names what tessaro.exe contains and
# holds the licences; the relink kit (tools/windows_relink_kit.py) lets anyone
# link the program again against a modified Qt.
# Builds Qt for Windows first when it is not cached (tools/build-qt-windows.sh).
# Prints the zip's path, then the installer's.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

bash tools/install-deps.sh --no-recommends \
    cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 googletest wine wine64 \
    qt6-base-dev nsis python3 >&2
TESSARO_QT_WINDOWS="$(bash tools/build-qt-windows.sh)"
export TESSARO_QT_WINDOWS
export TESSARO_WINE_PREFIX="$root/build-windows/wine-prefix"

out="$root/build-windows-game"
# A build configured against another Qt (the script changed, so its cache key
# did) keeps that Qt's package folders in its cache: configure afresh then.
fresh=()
if [ -f "$out/CMakeCache.txt" ] &&
    ! grep -qxF "Qt6_DIR:PATH=$TESSARO_QT_WINDOWS/lib/cmake/Qt6" "$out/CMakeCache.txt"; then
    fresh=(--fresh)
fi
cmake --preset windows-game "${fresh[@]}" >&2
cmake --build --preset windows-game >&2

version="$(sed -n 's/^project(tessaro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
host="$(sed -n 's/^TESSARO_PUBLISHER_WEB_HOST:STRING=//p' "$out/CMakeCache.txt")"
# As the program's version details and the Debian package name them.
publisher="Orlevant Associates"
contact="games@orlevant.example"
# "6.4.2 6.4.2+dfsg-10 built in ... s": the Debian source version of that Qt.
qt_debian_version="$(awk '{print $2; exit}' "$TESSARO_QT_WINDOWS/.complete")"

name="tessaro-$version-windows-x64"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip" "$out/$name-setup.exe"
mkdir -p "$stage"
# The kit first: it links bin/tessaro.exe once more to read the exact command.
/usr/bin/python3 tools/windows_relink_kit.py --build "$out" --qt "$TESSARO_QT_WINDOWS" \
    --out "$stage/relink" >&2
/usr/bin/python3 tools/windows_notices.py --qt "$TESSARO_QT_WINDOWS" --exe "$out/bin/tessaro.exe" \
    --version "$version" --publisher "$publisher" --contact "$contact" \
    --qt-debian-version "$qt_debian_version" --out "$stage/NOTICES.txt" >&2
x86_64-w64-mingw32-strip -o "$stage/tessaro.exe" "$out/bin/tessaro.exe"
cp resources/windows/README.txt "$stage/"

# The installer takes the program, README, notices and kit from the stage.
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$out/$name-setup.exe" \
    -DICON="$root/resources/images/tessaro.ico" -DPUBLISHER="$publisher" \
    -DURL="https://$host/" packaging/windows/tessaro.nsi >&2

# The zip adds the data files: unpacked where it can write, it keeps them there.
cp resources/data/agree.dat resources/data/horse.dat resources/data/speed.dat \
    resources/data/license.txt "$stage/"
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
