#!/usr/bin/env bash
# Renders the program icon's master, resources/icons/hicolor/scalable/apps/torvi.svg (the
# theme's scalable size), at every other size of the desktop's icon theme into
# resources/icons/hicolor/<size>x<size>/apps/torvi.png. The master's edges lie on a 4-unit grid and are drawn
# with crisp edges, so each size is sharp. Needs rsvg-convert (librsvg2-bin); the files are
# committed, so the build does not.
set -euo pipefail
icons=$(cd "$(dirname "$0")/../resources/icons" && pwd)
for size in 16 24 32 48 64 128 256; do
    mkdir -p "$icons/hicolor/${size}x$size/apps"
    rsvg-convert --width "$size" --height "$size" "$icons/hicolor/scalable/apps/torvi.svg" \
        --output "$icons/hicolor/${size}x$size/apps/torvi.png"
done
