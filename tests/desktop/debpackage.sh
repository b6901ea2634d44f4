#!/usr/bin/env bash
# Builds the Debian package from a build folder (cpack -G DEB), checks its metadata and file
# list, unpacks it into a temporary root (not where it would be installed, so the program
# must find its data relative to itself), starts the unpacked program under Xvfb, waits for
# its main window and opens the help with F1. Then, as root with apt, installs the package with
# `apt-get install ./torvi_*.deb` as a user would, checks what the desktop's menu reads (the
# entry, its icon in the hicolor theme), starts the installed program the same way and removes
# the package again (left alone when a torvi package was installed before the test). Kills
# everything it started.
set -euo pipefail
build=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvi-deb.XXXXXX")
pids=()
installed_here=
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "$installed_here" ]; then
        rm -f /usr/bin/torvi.ini
        DEBIAN_FRONTEND=noninteractive timeout 120 apt-get purge -y -qq torvi >/dev/null 2>&1 ||
            echo "warning: could not remove the torvi package again" >&2
    fi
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

# What Debian's own check says: no error and no warning (overrides, if any, say why).
if command -v lintian >/dev/null; then
    # Its findings go to standard output; its own notes (such as running as root) do not count.
    lintian --fail-on error,warning --display-level '>=warning' "$deb" >"$tmp/lintian.log" \
        2>"$tmp/lintian.err" ||
        { cat "$tmp/lintian.log" "$tmp/lintian.err" >&2; fail "lintian found errors or warnings in $(basename "$deb")"; }
    [ ! -s "$tmp/lintian.log" ] || { cat "$tmp/lintian.log" >&2; fail "lintian: $(head -n 1 "$tmp/lintian.log")"; }
    # Every override says why, on the line before it.
    overrides=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/lintian/overrides/torvi)
    awk '!/^#/ && NF && prev !~ /^#/ { bad = 1 } { prev = $0 } END { exit bad }' <<<"$overrides" ||
        fail "a lintian override without its reason: $overrides"
else
    echo "note: lintian is not installed; the package was not checked by it"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = torvi ] || fail "Package: $(field Package)"
[ "$(field Version)" = 1.1.2-1 ] || fail "Version: $(field Version)"
depends=$(field Depends)
for need in fonts-noto-cjk xdg-utils libqt6widgets6 libqt6gui6 libqt6core6 libc6; do
    grep -Eq "(^|, )$need( |,|$)" <<<"$depends" || fail "Depends lacks $need: $depends"
done
[ "$(field Recommends)" = "qt6-wayland, qt6-gtk-platformtheme, fcitx5-frontend-qt6 | ibus" ] ||
    fail "Recommends: $(field Recommends)"

files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
expected=(
    ./usr/bin/torvi
    ./usr/share/applications/io.github.torvi.torvi.desktop
    ./usr/share/man/ja/man1/torvi.1.gz
    ./usr/share/man/man1/torvi.1.gz
    ./usr/share/icons/hicolor/scalable/apps/torvi.svg
    ./usr/share/metainfo/io.github.torvi.torvi.metainfo.xml
    ./usr/share/torvi/torvi103.html
    ./usr/share/doc/torvi/copyright
    ./usr/share/doc/torvi/changelog.Debian.gz
    ./usr/share/lintian/overrides/torvi
)
for s in 16 24 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${s}x${s}/apps/torvi.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(echo "$files") ||
    fail "package files differ from the list (< expected, > in the package)"

root=$tmp/root
dpkg-deb -x "$deb" "$root"
torvi=$root/usr/bin/torvi
[ "$("$torvi" --version)" = "torvi 1.1.2" ] || fail "unpacked torvi --version"

# --- hardened as Debian builds programs ------------------------------------------------------
# What lintian and hardening-check look for, read from the packaged program itself: position
# independent, its relocations read-only and bound at start.
[[ "$(readelf -hW "$torvi")" =~ Type:\ +DYN ]] || fail "torvi is not position-independent"
readelf -lW "$torvi" | grep -q GNU_RELRO || fail "torvi's relocations are not read-only (no RELRO)"
readelf -dW "$torvi" | grep -Eq '\(FLAGS(_1)?\).* (BIND_NOW|NOW)' ||
    fail "torvi binds its symbols late (no BIND_NOW)"
cached() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
if [ "$(cached TORVI_SANITIZE)" != ON ] && [ "$(cached CMAKE_BUILD_TYPE)" = Release ]; then
    # A stack protector, and libc calls checked against their buffers' sizes.
    symbols=$(readelf --dyn-syms -W "$torvi")
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "torvi has no stack protector"
    grep -E ' __[a-z0-9_]+_chk(@| |$)' <<<"$symbols" | grep -vq __stack_chk_fail ||
        fail "torvi calls no fortified libc function (_FORTIFY_SOURCE)"
else
    # The sanitizers check the stack and libc calls their own way, so this build has neither:
    # a Release build of the same sources, as the package is made, is configured and its
    # flags are read instead.
    release=$tmp/release
    timeout 120 cmake -S "$(cached torvi_SOURCE_DIR)" -B "$release" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DTORVI_BUILD_TESTS=OFF >"$tmp/release.log" 2>&1 ||
        { cat "$tmp/release.log" >&2; fail "configuring a Release build"; }
    for source in src/main.cpp src/core/platform/filecopy.cpp src/gui/mainwindow/mainwindow.cpp; do
        flags=$(python3 -c 'import json, sys
for entry in json.load(open(sys.argv[1])):
    if entry["file"].endswith("/" + sys.argv[2]):
        print(entry["command"])' "$release/compile_commands.json" "$source")
        [ -n "$flags" ] || fail "a Release build does not compile $source"
        for flag in -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Werror=format-security; do
            grep -q -- " $flag\( \|$\)" <<<"$flags" || fail "$source is compiled without $flag: $flags"
        done
        grep -Eq -- ' -O[23s]( |$)' <<<"$flags" || fail "$source is compiled unoptimised, so not fortified: $flags"
    done
    link=$(awk '/^build torvi:/ { found = 1 } found && /LINK_FLAGS/ { print; exit }' "$release/build.ninja")
    for flag in -Wl,-z,relro -Wl,-z,now; do
        grep -q -- "$flag" <<<"$link" || fail "torvi is linked without $flag: $link"
    done
fi
echo "ok: torvi is hardened"

# --- the unpacked program on an X server ----------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.2; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
export DISPLAY=:$(head -n 1 "$tmp/display")

# A home of its own; the splash is switched off beside the program and in the user's settings,
# so the first window is the main window.
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_RUNTIME_DIR=$tmp/runtime
mkdir -p "$HOME" "$XDG_CONFIG_HOME/torvi" && mkdir -m 700 "$XDG_RUNTIME_DIR"
printf '[check]\ncheck7=1\n' >"$XDG_CONFIG_HOME/torvi/torvi.ini"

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

# Starts the program $1 with the menu entry $2, waits for its main window, checks the window
# class against the entry, opens the help with F1 and ends the program.
start_and_open_help() {
    local torvi=$1 entry=$2 main wm_class entry_class help type
    QT_QPA_PLATFORM=xcb "$torvi" >"$tmp/torvi.log" 2>&1 &
    pids+=($!)
    torvi_pid=$!
    main=$(wait_for 60 is "ファイル管理") || fail "$torvi: no window titled ファイル管理"
    wm_class=$(xprop -id "$main" WM_CLASS)
    entry_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
    grep -q "\"$entry_class\"\$" <<<"$wm_class" || fail "WM_CLASS $wm_class, menu entry says $entry_class"

    # The help window is titled "ファイル管理 ヘルプ" (Qt may append the application's display
    # name on X11). The message that no document was found has that title too, but is a dialog.
    help=
    for _ in 1 2 3 4 5; do
        timeout 5 xdotool windowfocus --sync "$main" key F1 || true
        if help=$(wait_for 6 begins "ファイル管理 ヘルプ"); then break; fi
    done
    [ -n "$help" ] || fail "$torvi: F1 opened no help window: $(cat "$tmp/torvi.log")"
    type=$(xprop -id "$help" _NET_WM_WINDOW_TYPE)
    if grep -q _NET_WM_WINDOW_TYPE_DIALOG <<<"$type"; then
        fail "$torvi: a message, not the help window, appeared: $type"
    fi
    echo "ok: $torvi: main window $main, help window $help ($(xdotool getwindowname "$help"))"
    kill "$torvi_pid" 2>/dev/null || true
    wait "$torvi_pid" 2>/dev/null || true
}

cp "$XDG_CONFIG_HOME/torvi/torvi.ini" "$root/usr/bin/torvi.ini"
start_and_open_help "$torvi" "$root/usr/share/applications/io.github.torvi.torvi.desktop"

# --- installed with apt, as a user would ------------------------------------------------------
if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "note: not root with apt-get here; apt-get install ./$(basename "$deb") not tried"
elif dpkg-query -W -f='${Status}' torvi 2>/dev/null | grep -q 'ok installed'; then
    echo "note: a torvi package is installed already; apt-get install not tried, to leave it be"
else
    installed_here=1
    DEBIAN_FRONTEND=noninteractive timeout 600 apt-get install -y -qq --no-install-recommends \
        "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install $deb"; }
    [ "$(dpkg-query -W -f='${Status} ${Version}' torvi)" = "install ok installed 1.1.2-1" ] ||
        fail "dpkg says: $(dpkg-query -W -f='${Status} ${Version}' torvi)"
    [ "$(command -v torvi)" = /usr/bin/torvi ] || fail "torvi is not on the PATH as /usr/bin/torvi"
    [ "$(torvi --version)" = "torvi 1.1.2" ] || fail "installed torvi --version"
    # What the application menu reads: the entry in an XDG data directory, in the menu's
    # categories, and its icon in the hicolor theme.
    entry=/usr/share/applications/io.github.torvi.torvi.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate $entry"
    grep -qx 'Categories=System;FileManager;' "$entry" || fail "$entry: $(grep Categories "$entry")"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for s in 16 24 32 48 64 128 256; do
        [ -f "/usr/share/icons/hicolor/${s}x${s}/apps/$icon.png" ] || fail "no $s px icon $icon"
    done
    [ -f "/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ "$(command -v "${exec_line%% *}")" = /usr/bin/torvi ] || fail "Exec=$exec_line is not torvi"
    man -w torvi >/dev/null 2>&1 || fail "man torvi finds no page"
    # Root may write beside the program, so its settings file is the one there (removed with
    # the package); the splash is switched off in it.
    cp "$XDG_CONFIG_HOME/torvi/torvi.ini" /usr/bin/torvi.ini
    start_and_open_help /usr/bin/torvi "$entry"
fi
echo "Depends: $depends"
echo "ok: package $(basename "$deb")"
