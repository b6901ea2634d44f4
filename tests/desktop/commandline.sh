#!/usr/bin/env bash
# --version and --help print and exit 0 without a display: with no X or Wayland server to
# reach, creating the application object would abort the program.
set -euo pipefail
torvi=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
quiet() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$torvi" "$@"; }

out=$(quiet --version) || fail "--version exited $?"
[ "$out" = "torvi 1.1.2" ] || fail "--version printed '$out'"

out=$(quiet --help) || fail "--help exited $?"
[ "$(head -n 1 <<<"$out")" = "使い方: torvi [--help | --version]" ] || fail "--help printed '$out'"
grep -q -- '--version  バージョンを表示して終了します' <<<"$out" || fail "--help lacks --version"

# Anything else starts the program, which needs the display it is refused here.
if quiet /tmp >/dev/null 2>&1; then fail "a plain start succeeded without a display"; fi
echo "ok: --version, --help"
