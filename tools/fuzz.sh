#!/usr/bin/env bash
# Fuzzes the file readers and the settings files for a bounded time.
#
# Builds the libFuzzer targets (tests/fuzz/) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each one for a bounded time, starting from
# its seed corpus in tests/fuzz/corpus/<target>/. Fails when any target finds a
# crash, a sanitizer report, a leak, a hang or runs out of memory; the input that
# did it is kept in the build folder's artifacts/ folder.
#
# Usage: tools/fuzz.sh [seconds-per-target]     (default 20)
# The build goes to build-fuzz/ beside the sources, or to the folder named by
# TESSARO_FUZZ_BUILD_DIR. Inputs found during the runs collect in its corpus/
# folder, so a later run goes on from them; the seeds in the source tree are
# never written to.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-20}"
build="${TESSARO_FUZZ_BUILD_DIR:-$root/build-fuzz}"
targets=(field_reader_fuzzer line_reader_fuzzer settings_fuzzer)

if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: tools/fuzz.sh [seconds-per-target]" >&2
    exit 2
fi

# clang with its sanitizer and libFuzzer runtimes.
bash "$root/tools/install-deps.sh" build-essential cmake ninja-build clang-14 libclang-rt-14-dev

started=$SECONDS
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DTESSARO_WITH_QT=OFF -DBUILD_TESTING=OFF -DTESSARO_BUILD_FUZZERS=ON >/dev/null
cmake --build "$build" --target tessaro_fuzzers
echo "Fuzz build: $((SECONDS - started)) s"

# The settings target writes its files many thousand times a second, each save
# flushed to disk: a folder in memory keeps that from being the bottleneck.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

failed=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    artifacts="$build/artifacts"
    mkdir -p "$corpus" "$artifacts"
    echo "== $target: ${seconds} s"
    if ! "$build/fuzz/$target" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
        "$corpus" "$root/tests/fuzz/corpus/$target" 2>"$build/$target.log"; then
        failed+=("$target")
        tail -n 60 "$build/$target.log" >&2
    fi
    # The closing figures: runs, coverage and corpus.
    grep -E '^(stat::|Done |#[0-9]+[[:space:]]+DONE)' "$build/$target.log" || true
done

if ((${#failed[@]} > 0)); then
    echo "Fuzzing found problems in: ${failed[*]} (inputs in $build/artifacts/)" >&2
    exit 1
fi
echo "Fuzzing found no problem in ${#targets[@]} targets ($((SECONDS - started)) s in all)."
