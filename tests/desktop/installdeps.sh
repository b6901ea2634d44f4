#!/usr/bin/env bash
# scripts/install-deps.sh against fake dpkg-query, apt-get, sudo and id: what it installs,
# when it calls sudo, and the one line it says when it cannot install.
set -euo pipefail
script=$1/scripts/install-deps.sh
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvi-deps.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

mkdir "$tmp/bin"
fake() { printf '#!/bin/bash\n%s\n' "$2" >"$tmp/bin/$1" && chmod +x "$tmp/bin/$1"; }
# Every package is installed except those in FAKE_MISSING.
fake dpkg-query 'for m in $FAKE_MISSING; do [ "$m" = "$3" ] && exit 1; done; printf "install ok installed"'
fake apt-get 'echo "apt-get $*" >>"$CALLS"'
# sudo -n fails when FAKE_SUDO is "password" (a user sudo asks for a password).
fake sudo '[ "$1" = -n ] || exit 99; shift; [ "${FAKE_SUDO:-}" = password ] && { echo "sudo: a password is required" >&2; exit 1; }; echo "sudo $1" >>"$CALLS"; "$@"'
fake id 'echo "$FAKE_UID"'

# name | arguments | missing | uid | tools taken away | skip variable | sudo | exit | calls | message
cases=(
    "nothing missing|||1000||||0||"
    "run list only|--run|weston|1000||||0||"
    "missing, root||weston|0||||0|apt-get update -qq;apt-get install -y -qq --no-install-recommends weston|"
    "missing for running, through sudo|--run|qt6-wayland xdg-utils|1000||||0|sudo true;sudo apt-get;apt-get update -qq;sudo apt-get;apt-get install -y -qq --no-install-recommends qt6-wayland xdg-utils|"
    "missing, neither root nor sudo||weston|1000|sudo|||1||install-deps.sh: missing Debian packages and neither root nor sudo: run 'apt-get install weston' as root, or set TORVI_SKIP_DEPS=1 to skip this step."
    "missing, sudo asks for a password||weston|1000|||password|1||install-deps.sh: missing Debian packages and sudo cannot run here without a password: run 'apt-get install weston' as root, or set TORVI_SKIP_DEPS=1 to skip this step."
    "not Debian-like|--run||1000|dpkg-query|||1||install-deps.sh: not a Debian-like system (no dpkg-query or apt-get): install the equivalents of cmake g++ ninja-build pkg-config qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n qt6-wayland fonts-noto-cjk xdg-utils, or set TORVI_SKIP_DEPS=1 to skip this step."
    "skipped||weston|1000|sudo|1||0||"
)
for c in "${cases[@]}"; do
    IFS='|' read -r name args missing uid away skipvar sudo code calls message <<<"$c"
    rm -rf "$tmp/path" && cp -a "$tmp/bin" "$tmp/path"
    [ -z "$away" ] || rm "$tmp/path/$away"
    : >"$tmp/calls"
    set +e
    env -i PATH="$tmp/path" CALLS="$tmp/calls" FAKE_MISSING="$missing" FAKE_UID="$uid" \
        ${skipvar:+TORVI_SKIP_DEPS=$skipvar} ${sudo:+FAKE_SUDO=$sudo} /bin/bash "$script" $args >"$tmp/out" 2>"$tmp/err"
    got=$?
    set -e
    got_calls=$(paste -sd ';' "$tmp/calls")
    problem=
    [ "$got" = "$code" ] || problem+=" exit $got, expected $code;"
    [ "$got_calls" = "$calls" ] || problem+=" calls '$got_calls', expected '$calls';"
    [ "$(cat "$tmp/err")" = "$message" ] || problem+=" said '$(cat "$tmp/err")', expected '$message';"
    if [ -n "$problem" ]; then
        echo "FAIL $name:$problem"
        failed=1
    else
        echo "ok   $name"
    fi
done
exit $failed
