#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz) with clang into build-fuzz/ and runs each for a
# few seconds on a copy of its seed corpus, so what the fuzzer adds stays out of the tree.
# Fails on the first crash, leak, hang or failed check; the input that did it is kept in
# build-fuzz/crashes/ and printed in base64.
#   scripts/fuzz.sh [SECONDS per target, default 10]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
scripts/build.sh build-fuzz -DTORVI_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for target in settings_file name_codec name_pattern; do
    dir=$work/$target
    mkdir -p "$dir/corpus" "$dir/tmp"
    cp tests/fuzz/corpus/$target/* "$dir/corpus/"
    if TMPDIR=$dir/tmp timeout $((seconds * 3 + 60)) build-fuzz/tests/fuzz/fuzz_$target \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$dir/" \
        "$dir/corpus" >"$dir/log" 2>&1; then
        echo "fuzz_$target: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$dir/log")"
    else
        tail -n 40 "$dir/log"
        mkdir -p build-fuzz/crashes
        for found in "$dir"/crash-* "$dir"/leak-* "$dir"/timeout-* "$dir"/oom-*; do
            [ -e "$found" ] || continue
            cp "$found" build-fuzz/crashes/
            echo "fuzz_$target failed on build-fuzz/crashes/$(basename "$found"): $(base64 -w0 "$found")"
        done
        echo "fuzz_$target failed" >&2
        status=1
    fi
done
exit $status
