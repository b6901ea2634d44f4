#!/usr/bin/env bash
# --version, --help and their short forms print and exit 0 without a display, and an
# unknown option is refused with one line and exit code 2: with no X or Wayland server to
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

for short in -v -h; do
    long=$([ "$short" = -v ] && echo --version || echo --help)
    [ "$(quiet "$short")" = "$(quiet "$long")" ] || fail "$short is not $long"
done

set +e
out=$(quiet --verbose 2>/tmp/torvi-commandline-err.$$)
code=$?
set -e
err=$(cat /tmp/torvi-commandline-err.$$)
rm -f /tmp/torvi-commandline-err.$$
[ "$code" = 2 ] || fail "an unknown option exited $code"
[ -z "$out" ] || fail "an unknown option printed '$out'"
[ "$err" = "torvi: 不明なオプションです: --verbose（使い方は torvi --help で表示します）" ] ||
    fail "an unknown option told '$err'"

# Anything else starts the program, which needs the display it is refused here.
if quiet /tmp >/dev/null 2>&1; then fail "a plain start succeeded without a display"; fi
echo "ok: --version, --help, -v, -h, an unknown option"
