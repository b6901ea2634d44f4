#!/usr/bin/env bash
# Builds a Release build with the benchmarks into build-bench/, makes the fixtures in a
# temporary folder (removed at the end, also on failure), runs every figure and prints
# one line per figure: its value, the baselines measured in the same run with the ratio,
# the target and "ok" or "MISS". Exits 0 when everything could be measured, whatever
# the verdicts; non-zero when a figure could not be measured or the run of 200,000 files
# left trees other than asked. TORVI_BENCH_SKIP_1M=1 leaves out the figures of the folder
# of a million files (making it takes a minute or more).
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
skip1m=${TORVI_BENCH_SKIP_1M:-0}
if [ "$skip1m" != 1 ]; then
    step "making the folder of 1,000,000 empty files ..."
    "$bench" fixture-1m "$tmp/million"
    # Real-world names. TORVI_BENCH_REALNAMES names a folder made before with
    # "torvi_bench fixture-1m-real DIR", to be used instead of making it again.
    realnames=${TORVI_BENCH_REALNAMES:-$tmp/realnames}
    if [ ! -d "$realnames" ]; then
        step "making the folder of 1,000,000 files with real-world names ..."
        "$bench" fixture-1m-real "$realnames"
    fi
fi
sync # no write-back of the fixtures during the figures

declare -A R # figure key -> seconds (or KiB for memory)

# The load average of the last minute, kept next to the figures of a step: the machine is
# shared, and a figure means little without it.
load() { R[load_$1]=$(cut -d' ' -f1 /proc/loadavg); }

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

# Five start-ups of the window on a folder of a million files, each its own process: the
# median time and peak memory, and every time, kept as startup_KEY, rss_KEY and
# startup_KEY_all.
startups() {
    local key=$1 dir=$2 starts=() rss=()
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f '%M' -o "$tmp/rss" "$bench" startup "$dir" 1000000 >"$tmp/out"
        starts+=("$(awk '$1 == "startup" { print $2 }' "$tmp/out")")
        rss+=("$(tail -n 1 "$tmp/rss")")
    done
    R[startup_$key]=$(printf '%s\n' "${starts[@]}" | median)
    R[rss_$key]=$(printf '%s\n' "${rss[@]}" | median)
    R[startup_${key}_all]=$(printf '%s\n' "${starts[@]}" | sort -g | awk '{ printf "%s%.2f", (NR > 1 ? "/" : ""), $1 }')
}

if [ "$skip1m" != 1 ]; then
    step "1,000,000 files: listing, start-up and peak memory (5 processes) ..."
    load 1m_lists
    collect lists-1m "$tmp/million" "$fx/empty"
    load 1m_start
    startups 1m "$tmp/million"
    # The window alone: the same start-up in an empty folder.
    rss=()
    for _ in 1 2 3; do
        /usr/bin/time -f '%M' -o "$tmp/rss" "$bench" startup "$fx/empty" 0 >/dev/null
        rss+=("$(tail -n 1 "$tmp/rss")")
    done
    R[rss_empty]=$(printf '%s\n' "${rss[@]}" | median)
    step "1,000,000 real-world names: listing, start-up and peak memory (5 processes) ..."
    load 1m_real_lists
    collect lists-1m-real "$realnames" "$fx/empty"
    load 1m_real_start
    startups 1m_real "$realnames"
fi

step "copying, alternating with cp and cp -r (9 and 7 runs, cache synced before every run) ..."
collect copy-file "$fx/big.bin" "$tmp/copy.bin" 9
collect copy-tree "$fx/tree" "$tmp/copytree" 7

step "copies through the window, alternating with cp -r and cp (7 runs each, synced between) ..."
load window
mkdir "$tmp/windowcopy"
collect window-copy "$fx" "$tmp/windowcopy" 7

step "stalls of the window during long operations (once each) ..."
mkdir "$tmp/stalls"
collect stalls "$fx" "$tmp/stalls"

step "200,000 files through the window: select all, copy, delete (once, with hashes) ..."
load 200k
mkdir "$tmp/run200k"
out=$(timeout 3600 "$bench" run-200k "$tmp/run200k")
while read -r key value; do
    R[$key]=$value
done <<<"$out"

step "a folder of 100,000 files filled by another process while a pane shows it (once) ..."
mkdir "$tmp/live100k"
collect live-100k "$tmp/live100k"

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
line window_tree_20k "$(ms "${R[window_tree]}")" \
    "cp -r $(ms "${R[window_cp_r]}") $(ratio "${R[window_tree]}" "${R[window_cp_r]}"); key to quiet; load ${R[load_window]}" \
    "target <= 1.2x cp -r" \
    "$(verdict "${R[window_tree]} <= 1.2 * ${R[window_cp_r]}")"
line window_copy_1gib "$(ms "${R[window_file]}")" \
    "cp $(ms "${R[window_cp]}") $(ratio "${R[window_file]}" "${R[window_cp]}"); key to quiet; load ${R[load_window]}" \
    "target <= 1.2x cp" \
    "$(verdict "${R[window_file]} <= 1.2 * ${R[window_cp]}")"
line startup_100k "$(ms "${R[startup]}")" \
    "QFileSystemModel panes $(ms "${R[qfsm_panes]}") $(ratio "${R[qfsm_panes]}" "${R[startup]}") slower" \
    "target <= 500 ms" \
    "$(verdict "${R[startup]} <= 0.5")"
line peak_rss_100k "$(mib "${R[rss]}")" \
    "QFileSystemModel panes $(mib "${R[qfsm_rss]}") $(ratio "${R[qfsm_rss]}" "${R[rss]}") more" \
    "target <= 80 MiB" \
    "$(verdict "${R[rss]} <= 80 * 1024")"
if [ "$skip1m" != 1 ]; then
    line filelist_1m "$(ms "${R[filelist_1m]}")" \
        "readdir $(ms "${R[readdir_1m]}") $(ratio "${R[filelist_1m]}" "${R[readdir_1m]}"); load ${R[load_1m_lists]}" \
        "target <= 4x readdir" \
        "$(verdict "${R[filelist_1m]} <= 4 * ${R[readdir_1m]}")"
    line startup_1m "$(ms "${R[startup_1m]}")" \
        "readdir $(ms "${R[readdir_1m]}") $(ratio "${R[startup_1m]}" "${R[readdir_1m]}"); runs ${R[startup_1m_all]} s; load ${R[load_1m_start]}" \
        "target <= 1000 ms" \
        "$(verdict "${R[startup_1m]} <= 1.0")"
    line peak_rss_1m "$(mib "${R[rss_1m]}")" \
        "window in an empty folder $(mib "${R[rss_empty]}"); names (readdir) $(mib "$(awk -v b="${R[names_1m]}" 'BEGIN { print b / 1024 }')")" \
        "target <= 120 MiB" \
        "$(verdict "${R[rss_1m]} <= 120 * 1024")"
    line filelist_1m_real "$(ms "${R[filelist_1m_real]}")" \
        "readdir $(ms "${R[readdir_1m_real]}") $(ratio "${R[filelist_1m_real]}" "${R[readdir_1m_real]}"); load ${R[load_1m_real_lists]}" \
        "target <= 2x readdir" \
        "$(verdict "${R[filelist_1m_real]} <= 2 * ${R[readdir_1m_real]}")"
    line startup_1m_real "$(ms "${R[startup_1m_real]}")" \
        "readdir $(ms "${R[readdir_1m_real]}") $(ratio "${R[startup_1m_real]}" "${R[readdir_1m_real]}"); runs ${R[startup_1m_real_all]} s; load ${R[load_1m_real_start]}" \
        "target <= 1000 ms" \
        "$(verdict "${R[startup_1m_real]} <= 1.0")"
    line peak_rss_1m_real "$(mib "${R[rss_1m_real]}")" \
        "names (readdir) $(mib "$(awk -v b="${R[names_1m_real]}" 'BEGIN { print b / 1024 }')")" \
        "target <= 110 MiB" \
        "$(verdict "${R[rss_1m_real]} <= 110 * 1024")"
else
    line "*_1m" "left out" "TORVI_BENCH_SKIP_1M=1: the folder of 1,000,000 files was not made" "" "-"
fi
for op in copytree_20k copy_1gib copyfiles_20k delete_20k open; do
    line "stall_$op" "$(ms "${R[stall_$op]}")" \
        "longest gap of the event loop; the operation took $(ms "${R[took_$op]}")" \
        "target <= 100 ms" \
        "$(verdict "${R[stall_$op]} <= 0.1")"
done
for op in select_200k copy_200k delete_200k; do
    line "run_$op" "$(ms "${R[took_$op]}")" \
        "ended; longest gap of the event loop $(ms "${R[stall_$op]}"); load ${R[load_200k]}" \
        "target: ends, stall <= 100 ms" \
        "$(verdict "${R[stall_$op]} <= 0.1")"
done
if [ "${R[equal_live_100k]}" = 1 ]; then listed="list = folder"; else listed="list differs"; fi
line live_fill_100k "$(ms "${R[stall_live_100k]}")" \
    "longest gap while another process made 100,000 files ($(ms "${R[took_live_100k]}")); ${R[rereads_live_100k]} re-reads; $listed" \
    "target: stall <= 100 ms, list = folder" \
    "$(verdict "${R[stall_live_100k]} <= 0.1 && ${R[equal_live_100k]} == 1")"
if [ "${R[hash_200k]}" = 1 ]; then hashes="hash ok"; else hashes=MISS; fi
line run_200k_trees "$hashes" \
    "files differing: copies ${R[copied_differ_200k]} (after the delete ${R[copies_differ_after_delete_200k]}), sources ${R[source_differ_200k]}; left after delete ${R[left_after_delete_200k]}" \
    "target: every copy = its source (SHA-256)" "$hashes"
if [ "$hashes" != "hash ok" ]; then
    echo "bench.sh: the run of 200,000 files left trees other than asked" >&2
    exit 3
fi
