#!/usr/bin/env bash
# Configures and builds into a build folder:
#   scripts/build.sh DIR [cmake options...] [--target NAME ...]
# A build folder from before new QObject headers came in can keep stale moc output and
# fail to link; one failed build clears the generated moc files and tries once more.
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

log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! build >"$log" 2>&1; then
    find "$dir" -maxdepth 2 -type d -name '*_autogen' -prune -exec rm -rf {} +
    build || exit 1
else
    grep -v '^\[[0-9]*/[0-9]*\]' "$log" || true
fi
