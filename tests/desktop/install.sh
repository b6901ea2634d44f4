#!/usr/bin/env bash
# `cmake --install` into a temporary prefix puts exactly the program's files in the usual
# places, and the desktop's own validators accept the menu entry, the metadata and the man
# pages.
set -euo pipefail
build=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvi-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$tmp/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
cd "$prefix"

sizes=(16 24 32 48 64 128 256)
expected=(
    bin/torvi
    share/applications/io.github.torvi.torvi.desktop
    share/man/ja/man1/torvi.1.gz
    share/man/man1/torvi.1.gz
    share/icons/hicolor/scalable/apps/torvi.svg
    share/metainfo/io.github.torvi.torvi.metainfo.xml
    share/torvi/torvi103.html
    share/doc/torvi/copyright
    share/doc/torvi/changelog.Debian.gz
    share/lintian/overrides/torvi
)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/torvi.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(find . -type f -printf '%P\n' | sort) ||
    fail "installed files differ from the list (< expected, > installed)"
[ -x bin/torvi ] || fail "bin/torvi is not executable"

desktop-file-validate share/applications/io.github.torvi.torvi.desktop || fail "desktop-file-validate"
# Pedantic, with the screenshot downloaded: from its configured address where that answers,
# else the same metadata with the address of docs/screenshot.png served here.
metainfo=share/metainfo/io.github.torvi.torvi.metainfo.xml
url=$(sed -n 's:.*<image>\(.*\)</image>.*:\1:p' "$metainfo")
[ "${url%/screenshot.png}" != "$url" ] || fail "screenshot address $url is not a screenshot.png"
if curl -sfI --max-time 5 "$url" >/dev/null 2>&1; then
    appstreamcli validate --pedantic "$metainfo" || fail "appstreamcli validate --pedantic"
else
    echo "note: $url does not answer here; validating with docs/screenshot.png served locally"
    appstreamcli validate --pedantic --no-net "$metainfo" || fail "appstreamcli validate --pedantic"
    port_file=$tmp/port
    /usr/bin/python3 -c '
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2], "w").write(str(server.server_address[1]))
server.timeout = 30
server.handle_request()
' "$2/docs" "$port_file" 2>/dev/null &
    server=$!
    for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
    sed "s|<image>.*</image>|<image>http://127.0.0.1:$(cat "$port_file")/screenshot.png</image>|" \
        "$metainfo" >"$tmp/local.metainfo.xml"
    out=$(appstreamcli validate --pedantic "$tmp/local.metainfo.xml" 2>&1) ||
        { kill "$server" 2>/dev/null; fail "appstreamcli validate --pedantic (local screenshot): $out"; }
    wait "$server" || true
    # Plain http is all a local server offers; anything else the validator says fails.
    grep -v -e screenshot-media-url-not-secure -e '^ *$' -e 'Validation was successful' <<<"$out" &&
        fail "appstreamcli: $out"
fi
# The metadata, the menu entry and the icons together, as a software centre reads them.
appstreamcli validate-tree --no-net "$tmp" || fail "appstreamcli validate-tree"

# Each icon is a PNG of its own size with an alpha channel, drawn at that size.
for s in "${sizes[@]}"; do
    png=share/icons/hicolor/${s}x${s}/apps/torvi.png
    read -r -a h < <(od -An -tu1 -j12 -N14 "$png")
    width=$(((h[4] << 24) | (h[5] << 16) | (h[6] << 8) | h[7]))
    height=$(((h[8] << 24) | (h[9] << 16) | (h[10] << 8) | h[11]))
    [ "$width" -eq "$s" ] && [ "$height" -eq "$s" ] || fail "$png is ${width}x$height"
    [ "${h[13]}" -eq 6 ] || fail "$png has no alpha channel (colour type ${h[13]})"
    cmp -s "$png" "$2/resources/icons/hicolor/${s}x${s}/apps/torvi.png" || fail "$png differs"
done
# Each size is the scalable master drawn at that size, as scripts/export-icons.sh renders it
# (a pixel or two may differ between versions of the renderer).
if command -v rsvg-convert >/dev/null && command -v compare >/dev/null; then
    for s in "${sizes[@]}"; do
        rsvg-convert -w "$s" -h "$s" share/icons/hicolor/scalable/apps/torvi.svg -o "$tmp/$s.png"
        differ=$(compare -metric AE "$tmp/$s.png" "share/icons/hicolor/${s}x$s/apps/torvi.png" null: 2>&1) || true
        [ "${differ%% *}" -le $((s * s / 100)) ] 2>/dev/null ||
            fail "the $s px icon is not the scalable master at $s px ($differ pixels differ)"
    done
else
    echo "note: rsvg-convert or compare is missing; the icon sizes were not compared with the master"
fi

# The man pages render without a warning, in English and in Japanese.
for page in share/man/man1/torvi.1.gz share/man/ja/man1/torvi.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
done
MANWIDTH=80 man -l share/man/man1/torvi.1.gz 2>/dev/null | grep -q 'torvi - two-pane file manager' ||
    fail "English man page lacks its name line"
MANWIDTH=80 man -l share/man/ja/man1/torvi.1.gz 2>/dev/null | grep -q 'torvi - 二画面のファイル管理プログラム' ||
    fail "Japanese man page lacks its name line"
echo "ok: ${#expected[@]} files installed and valid"
