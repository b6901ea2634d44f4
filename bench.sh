#!/usr/bin/env bash
# Builds a Release build with the benchmarks into build-bench/, makes the fixtures in a
# temporary folder (removed at the end, also on failure), runs every figure and prints
# one line per figure: its value, the baselines measured in the same run with the ratio,
# the target and "ok" or "MISS". Exits 0 when everything could be measured, whatever
# the verdicts; non-zero when a figure could not be measured.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh

tmp=$(mktemp -d "${TMPDIR:-/tmp}/torvi-bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

step() { echo "[${SECONDS}s] $*" >&2; }

step "building build-bench/ ..."
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DTORVI_BUILD_BENCH=ON \
    -DTORVI_BUILD_TESTS=OFF --target torvi_bench >"$tmp/build.log" 2>&1 || {
    cat "$tmp/build.log" >&2
    exit 1
}
bench=build-bench/torvi_bench

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
fx="$tmp/fixtures"
mkdir "$fx"
step "making the fixtures in $fx ..."
"$bench" fixtures "$fx"
sync # no write-back of the fixtures during the figures

declare -A R # figure key -> seconds (or KiB for memory)

# Runs one mode of the benchmark program and keeps each "key value" line it prints.
collect() {
    local out
    out=$("$bench" "$@")
    while read -r key value; do
        R[$key]=$value
    done <<<"$out"
}

median() {
    sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

step "listing and sizing ..."
collect lists "$fx"
step "QFileSystemModel + QListView (slow, twice) ..."
collect qfsm "$fx"

step "start-up and peak memory (5 processes) ..."
starts=()
rss=()
for _ in 1 2 3 4 5; do
    /usr/bin/time -f '%M' -o "$tmp/rss" "$bench" startup "$fx/files" >"$tmp/out"
    starts+=("$(awk '$1 == "startup" { print $2 }' "$tmp/out")")
    rss+=("$(tail -n 1 "$tmp/rss")")
done
R[startup]=$(printf '%s\n' "${starts[@]}" | median)
R[rss]=$(printf '%s\n' "${rss[@]}" | median)
step "the same two panes through QFileSystemModel (slow, once) ..."
/usr/bin/time -f '%M' -o "$tmp/rss" "$bench" qfsm-panes "$fx/files" >"$tmp/out"
R[qfsm_panes]=$(awk '$1 == "qfsm_panes" { print $2 }' "$tmp/out")
R[qfsm_rss]=$(tail -n 1 "$tmp/rss")

step "copying, alternating with cp and cp -r (9 and 7 runs, cache synced before every run) ..."
collect copy-file "$fx/big.bin" "$tmp/copy.bin" 9
collect copy-tree "$fx/tree" "$tmp/copytree" 7

step "stalls of the window during long operations (once each) ..."
mkdir "$tmp/stalls"
collect stalls "$fx" "$tmp/stalls"

# --- the table -------------------------------------------------------------------------
ms() { awk -v s="$1" 'BEGIN { printf "%.1f ms", s * 1000 }'; }
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "x%.2f", a / b }'; }
holds() { awk "BEGIN { exit !($1) }"; }
verdict() { if holds "$1"; then echo ok; else echo MISS; fi; }
line() { printf '%-18s %11s | %-58s | %-46s | %s\n' "$@"; }

echo
line filelist_100k "$(ms "${R[filelist]}")" \
    "readdir $(ms "${R[readdir_files]}") $(ratio "${R[filelist]}" "${R[readdir_files]}"); QFileSystemModel $(ms "${R[qfsm_files]}") $(ratio "${R[qfsm_files]}" "${R[filelist]}") slower" \
    "target <= 4x readdir, >= 40x faster than QFSM" \
    "$(verdict "${R[filelist]} <= 4 * ${R[readdir_files]} && ${R[qfsm_files]} >= 40 * ${R[filelist]}")"
line filelist_txt_100k "$(ms "${R[filelist_txt]}")" \
    "readdir $(ms "${R[readdir_files]}") $(ratio "${R[filelist_txt]}" "${R[readdir_files]}")" \
    "target <= 4x readdir" \
    "$(verdict "${R[filelist_txt]} <= 4 * ${R[readdir_files]}")"
line dirlist_10k "$(ms "${R[dirlist]}")" \
    "readdir $(ms "${R[readdir_dirs]}") $(ratio "${R[dirlist]}" "${R[readdir_dirs]}")" \
    "target <= 5x readdir" \
    "$(verdict "${R[dirlist]} <= 5 * ${R[readdir_dirs]}")"
line selsize_100k "$(ms "${R[selsize]}")" \
    "stat loop $(ms "${R[stat_files]}") $(ratio "${R[selsize]}" "${R[stat_files]}")" \
    "target <= 3x stat loop" \
    "$(verdict "${R[selsize]} <= 3 * ${R[stat_files]}")"
line refresh_100k "$(ms "${R[refresh]}")" \
    "first listing $(ms "${R[filelist]}") $(ratio "${R[refresh]}" "${R[filelist]}"); readdir $(ms "${R[readdir_files]}") $(ratio "${R[refresh]}" "${R[readdir_files]}")" \
    "target <= first listing" \
    "$(verdict "${R[refresh]} <= ${R[filelist]}")"
line copy_1gib "$(ms "${R[copy_file]}")" \
    "cp $(ms "${R[cp]}") $(ratio "${R[copy_file]}" "${R[cp]}")" \
    "target <= 1.1x cp" \
    "$(verdict "${R[copy_file]} <= 1.1 * ${R[cp]}")"
line copytree_20k "$(ms "${R[copy_tree]}")" \
    "cp -r $(ms "${R[cp_r]}") $(ratio "${R[copy_tree]}" "${R[cp_r]}")" \
    "target <= 1.5x cp -r" \
    "$(verdict "${R[copy_tree]} <= 1.5 * ${R[cp_r]}")"
line startup_100k "$(ms "${R[startup]}")" \
    "QFileSystemModel panes $(ms "${R[qfsm_panes]}") $(ratio "${R[qfsm_panes]}" "${R[startup]}") slower" \
    "target <= 500 ms" \
    "$(verdict "${R[startup]} <= 0.5")"
line peak_rss_100k "$(mib "${R[rss]}")" \
    "QFileSystemModel panes $(mib "${R[qfsm_rss]}") $(ratio "${R[qfsm_rss]}" "${R[rss]}") more" \
    "target <= 80 MiB" \
    "$(verdict "${R[rss]} <= 80 * 1024")"
for op in copytree_20k copy_1gib copyfiles_20k delete_20k open; do
    line "stall_$op" "$(ms "${R[stall_$op]}")" \
        "longest gap of the event loop; the operation took $(ms "${R[took_$op]}")" \
        "target <= 100 ms" \
        "$(verdict "${R[stall_$op]} <= 0.1")"
done
