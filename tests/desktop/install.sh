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
    share/applications/torvi.desktop
    share/man/ja/man1/torvi.1.gz
    share/man/man1/torvi.1.gz
    share/icons/hicolor/scalable/apps/torvi.svg
    share/metainfo/io.github.torvi.Torvi.metainfo.xml
    share/torvi/torvi103.html
)
for s in "${sizes[@]}"; do expected+=("share/icons/hicolor/${s}x${s}/apps/torvi.png"); done
diff <(printf '%s\n' "${expected[@]}" | sort) <(find . -type f -printf '%P\n' | sort) ||
    fail "installed files differ from the list (< expected, > installed)"
[ -x bin/torvi ] || fail "bin/torvi is not executable"

desktop-file-validate share/applications/torvi.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net share/metainfo/io.github.torvi.Torvi.metainfo.xml ||
    fail "appstreamcli validate"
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
# The scalable icon is the 32-pixel drawing: its rectangles, painted in order, give the PNG.
python3 - share/icons/hicolor/scalable/apps/torvi.svg share/icons/hicolor/32x32/apps/torvi.png <<'PY' ||
import re, struct, sys, zlib
svg, png = open(sys.argv[1]).read(), open(sys.argv[2], "rb").read()
assert re.search(r'<svg [^>]*viewBox="0 0 32 32"', svg), "no 32-unit viewBox"
want = [[(0, 0, 0, 0)] * 32 for _ in range(32)]
for x, y, w, h, c in re.findall(r'<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#(\w{6})"/>', svg):
    rgba = tuple(bytes.fromhex(c)) + (255,)
    for j in range(int(y), int(y) + int(h)):
        for i in range(int(x), int(x) + int(w)):
            want[j][i] = rgba
pos, data = 8, b""
while pos < len(png):
    n, kind = struct.unpack(">I4s", png[pos:pos + 8])
    if kind == b"IDAT":
        data += png[pos + 8:pos + 8 + n]
    pos += 12 + n
raw = zlib.decompress(data)
for j in range(32):
    row = raw[j * 129:(j + 1) * 129]
    assert row[0] == 0, "filtered PNG row"
    for i in range(32):
        got = tuple(row[1 + 4 * i:5 + 4 * i])
        if got[3] == 0:
            got = (0, 0, 0, 0)
        assert got == want[j][i], "pixel %d,%d: svg %s, png %s" % (i, j, want[j][i], got)
PY
    fail "the SVG icon is not the 32-pixel drawing"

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
