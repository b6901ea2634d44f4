#!/usr/bin/env bash
# Installs the Debian packages the project needs:
#   scripts/install-deps.sh --run   what building and running need (run.sh)
#   scripts/install-deps.sh         those and what the tests and benchmarks add (test.sh, bench.sh)
# Quiet and quick, and no sudo, when everything is already there. When something is missing
# and it cannot be installed here (neither root nor sudo, or not a Debian-like system), says
# in one line what to install and exits non-zero. TORVI_SKIP_DEPS=1 skips the step.
set -euo pipefail

RUN_PACKAGES=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n qt6-wayland
    fonts-noto-cjk
    xdg-utils
)
TEST_PACKAGES=(
    xvfb xdotool x11-utils weston librsvg2-bin
    xclip # the end-to-end tests read the clipboard as another program
    desktop-file-utils appstream man-db dpkg-dev lintian
    libbenchmark-dev hyperfine
    clang-format # the format check
    clang-tidy   # the tidy check of changed files (scripts/check-tidy.sh)
    clang libclang-rt-14-dev # the fuzz targets: clang and its libFuzzer (scripts/fuzz.sh)
    # The end-to-end tests: a window manager, screenshots, the scenarios' language, and qt6ct
    # for a dark colour scheme.
    openbox imagemagick python3 qt6ct
    # Japanese typed through a real input method: fcitx5 with its Qt 6 frontend and the
    # Anthy engine, on a session bus of the test's own.
    fcitx5 fcitx5-frontend-qt6 fcitx5-anthy dbus-daemon
    # A FUSE file system of the tests' own that stands for a dead network share.
    python3-fuse fuse3
    # What a screen reader reads, asked through the accessibility bus (AT-SPI).
    at-spi2-core python3-pyatspi gir1.2-atspi-2.0
    # The volume tests: a stick image (mkfs.ext2) and a fake udisks2 on a private bus.
    e2fsprogs python3-dbusmock
)

case ${1:-} in
--run) packages=("${RUN_PACKAGES[@]}") ;;
"") packages=("${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
*)
    echo "usage: $0 [--run]" >&2
    exit 2
    ;;
esac

if [ "${TORVI_SKIP_DEPS:-0}" != 0 ]; then
    exit 0
fi
skip="or set TORVI_SKIP_DEPS=1 to skip this step"
if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "install-deps.sh: not a Debian-like system (no dpkg-query or apt-get): install the equivalents of ${packages[*]}, $skip." >&2
    exit 1
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || true
    [ "$status" = "install ok installed" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
        echo "install-deps.sh: missing Debian packages and neither root nor sudo: run 'apt-get install ${missing[*]}' as root, $skip." >&2
        exit 1
    fi
    # -n: never ask for a password, which would hang without a terminal or fail on a user
    # sudo does not let in; say what to install instead.
    if ! sudo -n true 2>/dev/null; then
        echo "install-deps.sh: missing Debian packages and sudo cannot run here without a password: run 'apt-get install ${missing[*]}' as root, $skip." >&2
        exit 1
    fi
    SUDO=(sudo -n)
fi
echo "install-deps.sh: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
