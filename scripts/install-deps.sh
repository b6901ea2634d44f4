#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and benchmarks with.
# Quiet and quick when everything is already there.
set -euo pipefail

PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n
    fonts-noto-cjk
    xdg-utils xvfb xdotool
    libbenchmark-dev hyperfine
    # The end-to-end tests: an X server, a window manager, input, window and screenshot
    # tools, and qt6ct for a dark colour scheme.
    xvfb openbox x11-utils xdotool imagemagick python3 qt6ct
)

missing=()
for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
