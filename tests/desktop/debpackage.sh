#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB), checks its metadata and file
# list, unpacks it into a temporary root (not where it would be installed, so the program
# must find its data relative to itself), starts the unpacked program under Xvfb, waits for
# its main window and opens the help with F1. Kills everything it started.
set -euo pipefail
build=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvi-deb.XXXXXX")
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- the package --------------------------------------------------------------------------
timeout 180 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB"; }
debs=("$tmp"/out/torvi_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single torvi_*.deb in $(ls "$tmp/out")"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = torvi ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.1.2 ] || fail "Version: $(field Version)"
depends=$(field Depends)
for need in fonts-noto-cjk xdg-utils libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -Eq "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need: $depends"
done
[ "$(field Recommends)" = "qt6-wayland, qt6-gtk-platformtheme, fcitx5-frontend-qt6 | ibus" ] ||
    fail "Recommends: $(field Recommends)"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=(
    ./usr/bin/torvi
    ./usr/share/applications/torvi.desktop
    ./usr/share/man/ja/man1/torvi.1
    ./usr/share/man/man1/torvi.1
    ./usr/share/metainfo/io.github.torvi.Torvi.metainfo.xml
    ./usr/share/torvi/torvi103.html
)
for s in 16 24 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${s}x${s}/apps/torvi.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") ||
    fail "package files differ from the list (< expected, > in the package)"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
torvi=$root/usr/bin/torvi
[ "$("$torvi" --version)" = "torvi 1.1.2" ] || fail "unpacked torvi --version"

# --- the unpacked program on an X server ----------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.2; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=:$(head -n 1 "$tmp/display")

# A home of its own; the splash is switched off, so the first window is the main window.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME/torvi" && mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[check]\ncheck7=1\n' | tee "$root/usr/bin/torvi.ini" >"$XDG_CONFIG_HOME/torvi/torvi.ini"
QT_QPA_PLATFORM=xcb "$torvi" >"$tmp/torvi.log" 2>&1 &
pids+=($!)
torvi_pid=$!

# Prints the id of a visible window of class torvi whose title satisfies the test $1 "$title".
window_where() {
    local id title
    for id in $(xdotool search --onlyvisible --class '^torvi$' 2>/dev/null); do
        title=$(xdotool getwindowname "$id" 2>/dev/null) || continue
        if "$@" "$title"; then echo "$id"; return 0; fi
    done
    return 1
}
is() { [ "$2" = "$1" ]; }
begins() { [ "${2#"$1"}" != "$2" ]; }
wait_for() { # seconds, then the test
    local until=$((SECONDS + $1)) id
    shift
    while [ $SECONDS -lt $until ]; do
        kill -0 "$torvi_pid" 2>/dev/null || fail "torvi ended: $(cat "$tmp/torvi.log")"
        if id=$(window_where "$@"); then echo "$id"; return 0; fi
        sleep 0.2
    done
    return 1
}

main=$(wait_for 60 is "ファイル管理") || fail "no window titled ファイル管理"
wm_class=$(xprop -id "$main" WM_CLASS)
entry_class=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/torvi.desktop")
grep -q "\"$entry_class\"\$" <<<"$wm_class" || fail "WM_CLASS $wm_class, menu entry says $entry_class"

# The help window is titled "ファイル管理 ヘルプ" (Qt may append the application's display
# name on X11). The message that no document was found has that title too, but is a dialog.
help=
for _ in 1 2 3 4 5; do
    timeout 5 xdotool windowfocus --sync "$main" key F1 || true
    if help=$(wait_for 6 begins "ファイル管理 ヘルプ"); then break; fi
done
[ -n "$help" ] || fail "F1 opened no help window: $(cat "$tmp/torvi.log")"
type=$(xprop -id "$help" _NET_WM_WINDOW_TYPE)
if grep -q _NET_WM_WINDOW_TYPE_DIALOG <<<"$type"; then
    fail "a message, not the help window, appeared: $type"
fi
echo "Depends: $depends"
echo "ok: package $(basename "$deb"), main window $main, help window $help ($(xdotool getwindowname "$help"))"
