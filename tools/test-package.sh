#!/usr/bin/env bash
# Installs, plays and removes the Debian package as a user gets it.
#
# The Debian package as a user gets it: validates the desktop entry and the
# AppStream data with Debian's own tools, builds the package (tools/package.sh)
# and checks it with lintian, installs it with apt-get, plays the installed
# program as an unprivileged user with a fresh home on a private X server
# (tests/e2e/test_installed_package.py), checks that the installed files did
# not change, removes the package and checks that none of its files is left.
# Needs root, as installing a package does.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
user=tessaro-player

bash tools/install-deps.sh
bash tools/install-deps.sh --no-recommends desktop-file-utils appstream lintian

echo "== desktop entry and AppStream data"
desktop-file-validate resources/desktop/*.desktop
appstreamcli validate --no-net resources/desktop/*.metainfo.xml

deb="$(bash tools/package.sh)"
echo "== lintian $(basename "$deb")"
lintian --fail-on error "$deb"
dpkg-deb --field "$deb" Depends Recommends

echo "== install"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
installed="$(mktemp)"
work="$(mktemp -d)"
trap 'rm -rf "$installed" "$work"' EXIT
dpkg -L tessaro | while read -r path; do [ -d "$path" ] || echo "$path"; done >"$installed"
echo "$(wc -l <"$installed") files installed"

echo "== the installed program, played by $user"
id "$user" >/dev/null 2>&1 || useradd --no-create-home --home-dir /nonexistent --shell /bin/false "$user"
cp tests/e2e/harness.py tests/e2e/test_installed_package.py "$work/"
chmod -R a+rX "$work"
chmod 1777 "$work"
(cd "$work" && runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME=/nonexistent \
    E2E_ARTIFACTS="$work" /usr/bin/python3 "$work/test_installed_package.py" \
    "$(command -v tessaro)" /usr/share/tessaro)

echo "== the installed files are unchanged"
changed="$(dpkg --verify tessaro || true)"
if [ -n "$changed" ]; then
    echo "changed: $changed" >&2
    exit 1
fi
echo "dpkg --verify: no change"

echo "== removal"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tessaro >/dev/null
left=0
while read -r path; do
    if [ -e "$path" ]; then
        echo "left behind: $path" >&2
        left=1
    fi
done <"$installed"
[ "$left" -eq 0 ]
echo "no installed file is left"
