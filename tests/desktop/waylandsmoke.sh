#!/usr/bin/env bash
# Starts weston with its headless back end and runs, on it with Qt's Wayland platform:
# the smoke test (main window mapped, Ctrl+A opens the make-directory dialog, closing the main
# window ends the program), then the real executable until the compositor has its main window
# (titled and drawn, seen in the protocol log). Skipped (exit 77) when weston cannot start.
set -euo pipefail
smoke=$1
torvi=$2
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvi-wayland.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
skip() { echo "SKIP: $*"; exit 77; }

command -v weston >/dev/null || skip "weston is not installed (scripts/install-deps.sh installs it)"
export XDG_RUNTIME_DIR=$tmp/runtime HOME=$tmp/home
mkdir -m 700 "$XDG_RUNTIME_DIR" && mkdir "$HOME"
socket=torvi-smoke
weston --backend=headless-backend.so --socket=$socket --idle-time=0 --width=1280 --height=1024 \
    >"$tmp/weston.log" 2>&1 &
pids+=($!)
weston_pid=$!
for _ in $(seq 100); do
    [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.2
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || skip "weston could not start here: $(tail -n 3 "$tmp/weston.log" | tr '\n' ' ')"

export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY
# The headless back end has no seat, and Qt 6.4's Wayland input context then crashes asking a
# missing keyboard for a text box's direction; a desktop always has a seat. No input method.
export QT_IM_MODULE=none
timeout 120 "$smoke" || fail "the smoke test on Wayland (exit $?)"

# The real program: the splash is switched off beside a copy of it, so its first window is
# the main window. Qt's title line names it; the first buffer attached draws it.
mkdir "$tmp/bin"
cp "$torvi" "$tmp/bin/torvi"
printf '[check]\ncheck7=1\n' >"$tmp/bin/torvi.ini"
WAYLAND_DEBUG=client "$tmp/bin/torvi" >"$tmp/torvi.log" 2>&1 &
pids+=($!)
torvi_pid=$!
shown=
for _ in $(seq 150); do
    kill -0 "$torvi_pid" 2>/dev/null || fail "torvi ended on Wayland: $(tail -n 5 "$tmp/torvi.log")"
    if awk '/xdg_toplevel@[0-9]+\.set_title\("ファイル管理"\)/ { t = 1 } t && /wl_surface@[0-9]+\.attach\(wl_buffer@/ { f = 1 } END { exit !f }' "$tmp/torvi.log"; then
        shown=1
        break
    fi
    sleep 0.2
done
[ -n "$shown" ] || fail "the main window was not drawn on Wayland: $(grep -m 3 set_title "$tmp/torvi.log")"
echo "ok: weston headless, smoke test and the program's main window"
