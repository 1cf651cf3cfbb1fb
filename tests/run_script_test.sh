#!/usr/bin/env bash
# tools/run.sh on a machine without a display: it says so before it installs and
# builds, and the command it offers runs the game on a virtual display when
# pasted as printed. The install and the build are stand-ins here, and so is the
# game: it prints the display it was started on.
#
# Usage: run_script_test.sh <tools/run.sh>
set -euo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/tools"
cp "$script" "$work/tools/run.sh"
echo 'echo "stand-in: installing"' >"$work/tools/install-deps.sh"
cat >"$work/tools/build.sh" <<'EOF'
echo "stand-in: building"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$root/build/bin"
printf '#!/bin/sh\necho "stand-in: the game on display $DISPLAY"\n' >"$root/build/bin/tessaro"
chmod +x "$root/build/bin/tessaro"
EOF

failures=0
check() {
    if [ "$2" = yes ]; then
        echo "PASS $1"
    else
        echo "FAIL $1"
        failures=$((failures + 1))
    fi
}

cd "$work"
status=0
output="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash tools/run.sh 2>&1)" || status=$?
echo "$output" | sed 's/^/    /'

check "without a display the script ends with a failure status" "$([ "$status" -ne 0 ] && echo yes || echo no)"
first_hint="$(echo "$output" | grep -n 'xvfb-run' | head -1 | cut -d: -f1)"
install_line="$(echo "$output" | grep -n 'stand-in: installing' | head -1 | cut -d: -f1)"
check "it offers the command before it installs and builds" \
    "$([ -n "$first_hint" ] && [ -n "$install_line" ] && [ "$first_hint" -lt "$install_line" ] && echo yes || echo no)"

command="$(echo "$output" | grep -o 'xvfb-run.*' | head -1)"
echo "    offered: $command"
pasted="$(timeout 120 bash -c "$command" 2>&1)" || true
echo "    pasted, it printed: $pasted"
check "the command offered starts the game on a virtual display as pasted" \
    "$(echo "$pasted" | grep -q 'stand-in: the game on display :[0-9]' && echo yes || echo no)"

[ "$failures" -eq 0 ]
