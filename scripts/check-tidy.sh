#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy: the bugprone and performance checks) on the C++ files changed
# against the merge base with origin/main, or main (new files too); with nothing changed
# there (a clean clone), on the files of the last commit. A changed header brings the source file of the
# same name. Needs the compile commands of a build (build-asan/, as test.sh makes it):
#   scripts/check-tidy.sh [BUILD_DIR]
# Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
if [ ! -f "$build/compile_commands.json" ]; then
    echo "check-tidy.sh: no $build/compile_commands.json; build first (scripts/build.sh $build)" >&2
    exit 1
fi

base=
for ref in origin/main main; do
    if git rev-parse -q --verify "$ref^{commit}" >/dev/null; then
        base=$(git merge-base HEAD "$ref" 2>/dev/null) && break
    fi
done
changed=()
if [ -n "$base" ]; then
    mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h'
        git ls-files --others --exclude-standard -- '*.cpp' '*.h')
fi
if [ ${#changed[@]} -eq 0 ]; then
    mapfile -t changed < <(git diff-tree --no-commit-id --name-only --diff-filter=d -r HEAD \
        -- '*.cpp' '*.h')
fi

# The translation units to look at: the changed sources and the sources of changed headers,
# as far as the build compiles them (the fuzz targets build only with clang, elsewhere).
files=()
for f in "${changed[@]}"; do
    case $f in
    *.h) f=${f%.h}.cpp ;;
    esac
    [ -f "$f" ] || continue
    if grep -qF "\"file\": \"$PWD/$f\"" "$build/compile_commands.json"; then
        files+=("$f")
    fi
done
mapfile -t files < <(printf '%s\n' ${files[@]+"${files[@]}"} | sort -u | sed '/^$/d')
if [ ${#files[@]} -eq 0 ]; then
    echo "tidy: ok (no changed C++ file in $build)"
    exit 0
fi

# The build is made by GCC; clang-tidy's clang does not know a few of its options.
db=$(mktemp -d)
trap 'rm -rf "$db"' EXIT
sed -e 's/ -mno-direct-extern-access//g' -e 's/ -fno-direct-access-external-data//g' \
    "$build/compile_commands.json" >"$db/compile_commands.json"
echo "tidy: ${#files[@]} file(s) changed"
clang-tidy -p "$db" --quiet --extra-arg=-Wno-unknown-warning-option "${files[@]}"
echo "tidy: ok"
