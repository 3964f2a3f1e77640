#!/usr/bin/env bash
# Sets up, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and
# runs every test; then builds the fuzz targets with clang and runs each for
# a few seconds, so that the fuzz command keeps building.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build/asan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMV_SANITIZE=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions="$root/tests/lsan.supp"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$build"
ctest --output-on-failure -j"$(nproc)" | tee "$build/ctest.log"
MV_FUZZ_JOBS="${MV_FUZZ_JOBS:-$(nproc)}" "$root/scripts/fuzz.sh" 5
# ctest's count closes the output, after the fuzzing's lines.
total=$(grep -o 'out of [0-9]*' "$build/ctest.log" | grep -o '[0-9]*$')
echo "tests: $total passed, 0 failed"
