#!/usr/bin/env bash
# Installs the Debian packages that Tessaro needs.
#
# Installs the Debian 12 packages that building, running and testing Tessaro
# need, or the packages named as arguments. Packages already there are left
# alone, so a second run costs nothing. With --no-recommends first, the packages
# come without the ones they merely recommend.
set -euo pipefail

options=()
if [ "${1:-}" = "--no-recommends" ]; then
    options+=(--no-install-recommends)
    shift
fi
packages=("$@")
((${#packages[@]} > 0)) || packages=(
    build-essential cmake ninja-build          # compiler and build
    qt6-base-dev qt6-qpa-plugins               # Qt 6 Widgets and its platform plugins
    libfontconfig-dev                          # the font configuration, read ahead at start
    qt6-svg-dev                                # the scalable icon, drawn by tessaro-artwork
    xdg-utils                                  # web links open in the desktop's browser
    libgtest-dev libgmock-dev googletest       # unit tests
    libbenchmark-dev                           # tessaro-bench
    fonts-liberation2                          # metric twins of Times New Roman and Arial
    xvfb xauth xdotool imagemagick             # running and driving the game without a screen
    openbox dbus at-spi2-core python3-pyatspi  # a window manager and a screen reader's view
    x11-utils qt6-gtk-platformtheme            # window properties (xprop), a GTK desktop theme
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
fi
