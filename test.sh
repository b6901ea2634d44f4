#!/usr/bin/env bash
# Builds a Debug build with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/, runs clang-tidy on the changed files (scripts/check-tidy.sh) and every test
# headless; then, with clang, the fuzz targets (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
# The benchmark program is built too (not run), so it keeps up with the code it measures.
scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DTORVI_SANITIZE=ON -DTORVI_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# clang-tidy on the changed files; install-deps.sh installs it, so it is missing only
# where that step was skipped (TORVI_SKIP_DEPS=1).
if command -v clang-tidy >/dev/null; then
    scripts/check-tidy.sh build-asan
else
    echo "clang-tidy is not installed: the tidy check is skipped"
fi
ctest --test-dir build-asan --output-on-failure -j2 "$@"
# The fuzz targets, a few seconds each, where clang is there to build them.
if command -v clang++ >/dev/null; then
    scripts/fuzz.sh
fi
