#!/usr/bin/env bash
# Runs the whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer.
#
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole CTest suite, widget tests and the end-to-end race included. Any
# report fails the run: undefined behaviour aborts at once
# (-fno-sanitize-recover=all), a memory error stops the process, and a leak makes
# it end with a non-zero status.
#
# Usage: tools/test-sanitizers.sh
# The sanitizers preset of CMakePresets.json: the build goes to
# build-sanitizers/ beside the sources. The preset holds the flags and the
# sanitizers' options.
#
# Leaks stay on. What libraries below the program keep until the process ends
# (D-Bus under Qt), and the two allocations of Qt's mouse delivery that an error
# escaping an event handler strands, are suppressed in tools/lsan.supp, which
# names library code only: a leak that the program's own code allocates is still
# reported.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/tools/install-deps.sh"

# The preset's options reach every process that the build and the tests start:
# the test programs list their tests at build time, and the end-to-end test
# starts the program itself. Leak reports unwind every allocation in full
# (fast_unwind_on_malloc=0): the libraries are built without frame pointers, and
# the suppressions must see the frames inside them.
cd "$root"
started=$SECONDS
cmake --preset sanitizers >/dev/null
cmake --build --preset sanitizers
built=$SECONDS
echo "Sanitizer build: $((built - started)) s"

ctest --preset sanitizers
echo "Sanitizer tests: $((SECONDS - built)) s"
