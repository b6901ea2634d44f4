#!/usr/bin/env bash
# Configures and builds into a build folder:
#   scripts/build.sh DIR [cmake options...] [--target NAME ...]
set -euo pipefail
dir=$1
shift
configure=()
targets=()
while [ $# -gt 0 ]; do
    case $1 in
    --target) targets+=(--target "$2"); shift 2 ;;
    *) configure+=("$1"); shift ;;
    esac
done

build() {
    cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null &&
        cmake --build "$dir" ${targets[@]+"${targets[@]}"}
}

# A first build takes minutes: say so, and let ninja's [n/N] lines show how far it is. A
# build with nothing to do prints nothing.
[ -f "$dir/CMakeCache.txt" ] || echo "build.sh: configuring and building $dir/ (the first build takes a few minutes)"
quiet() { grep --line-buffered -v '^ninja: no work to do\.$' || true; }
build 2>&1 | quiet
