#!/usr/bin/env bash
# Checks that docs/ARCHITECTURE.md names only what exists: every path in backticks (a file or
# folder of the repository, or of src/, src/core/ or src/gui/ as the text abbreviates it) and
# every `namespace::name` of the project's namespaces (the name declared in a source file of
# that namespace).
set -euo pipefail
cd "$(dirname "$0")/.."
doc=docs/ARCHITECTURE.md
status=0
fail() {
    echo "$doc names $1, which does not exist" >&2
    status=1
}
spans=$(grep -oE '`[^`]+`' "$doc" | tr -d '`' | sort -u)

while IFS= read -r path; do
    found=
    for root in "" src/ src/core/ src/gui/; do
        [ -e "$root$path" ] && found=1 && break
    done
    [ -n "$found" ] || fail "the path $path"
done < <(grep -E '^[A-Za-z0-9_.-]+(/[A-Za-z0-9_.@-]*)+$' <<<"$spans" | grep -vE '^(/|\.\./|(application|text|image|inode|audio|video)/)' || true)

namespaces='platform|files|settings|widgets|panes|fileops|mainwindow|app|testprobe'
while IFS= read -r qualified; do
    ns=${qualified%%::*}
    rest=${qualified#*::}
    name=${rest%%[^A-Za-z0-9_]*}
    if ! grep -rlE --include='*.h' --include='*.cpp' "namespace $ns\b" src |
        xargs -r grep -lwE "$name" >/dev/null; then
        fail "$qualified"
    fi
done < <(grep -oE "\b($namespaces)::[A-Za-z_][A-Za-z0-9_]*" <<<"$spans" | sort -u || true)

[ $status -eq 0 ] && echo "docs: ok"
exit $status
