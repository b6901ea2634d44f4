#!/usr/bin/env bash
# Builds a Release build into build/ and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh --run
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DTORVI_BUILD_TESTS=OFF --target torvi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); torvi is built in build/torvi but cannot open a window here." >&2
    exit 1
fi
exec build/torvi "$@"
