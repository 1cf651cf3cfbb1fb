#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# the whole CTest suite, widget tests and the end-to-end race included. Any
# report fails the run: undefined behaviour aborts at once
# (-fno-sanitize-recover=all), a memory error stops the process, and a leak makes
# it end with a non-zero status.
#
# Usage: tools/test-sanitizers.sh
# The build goes to build-sanitizers/ beside the sources, or to the folder named
# by TESSARO_SANITIZER_BUILD_DIR.
#
# Leaks stay on. What libraries below the program keep until the process ends
# (D-Bus under Qt), and the two allocations of Qt's mouse delivery that an error
# escaping an event handler strands, are suppressed in tools/lsan.supp, which
# names library code only: a leak that the program's own code allocates is still
# reported.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TESSARO_SANITIZER_BUILD_DIR:-$root/build-sanitizers}"

bash "$root/tools/install-deps.sh"

flags="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"

# The options reach every process that the build and the tests start: the test
# programs list their tests at build time, and the end-to-end test starts the
# program itself. Leak reports unwind every allocation in full
# (fast_unwind_on_malloc=0): the libraries are built without frame pointers, and
# the suppressions must see the frames inside them.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:fast_unwind_on_malloc=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tools/lsan.supp:print_suppressions=0"

started=$SECONDS
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=g++ \
    -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --parallel
built=$SECONDS
echo "Sanitizer build: $((built - started)) s"

ctest --test-dir "$build" --output-on-failure --parallel 2 --timeout 600
echo "Sanitizer tests: $((SECONDS - built)) s"
