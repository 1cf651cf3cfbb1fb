#!/usr/bin/env bash
# Runs a test program with its arguments as an ordinary account. Root may write
# any file whatever its mode, so tests of what modes forbid run as "nobody"
# when the tests run as root; otherwise the program runs as it is. The program
# is copied to a fresh folder that account can reach, as the build folder may
# sit below one it cannot (a checkout in a home of mode 0700); so is the leak
# suppressions file a sanitizer build names.
set -euo pipefail
program="$1"
shift
if [ "$(id -u)" -ne 0 ]; then
    exec "$program" "$@"
fi
work="$(mktemp -d /tmp/tessaro-ordinary-user.XXXXXX)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/"
mkdir "$work/tmp"
chown nobody:nogroup "$work/tmp"
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]+) ]]; then
    cp "${BASH_REMATCH[1]}" "$work/lsan.supp"
    chmod 644 "$work/lsan.supp"
    LSAN_OPTIONS="${LSAN_OPTIONS/${BASH_REMATCH[1]}/$work/lsan.supp}"
fi
cd "$work/tmp"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$work/tmp" TMPDIR="$work/tmp" "$work/$(basename "$program")" "$@"
