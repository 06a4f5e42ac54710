#!/usr/bin/env bash
# Search: index build, query latency and graph_build over the generated
# vault, each query next to ripgrep searching the same text on disk (one
# thread, fixed strings, ignoring case; the files are in the page cache after
# the first run). Target: a query at most half of rg's time.
set -euo pipefail
build="${KESTRO_BUILD:?}"
vault="${KESTRO_BENCH_VAULT:?}"
dir="$vault/Workspaces/Default"
runs="${SEARCH_BENCH_RUNS:-7}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Pairs of (our query, the text rg looks for).
queries=(
  "04242" "04242"
  "project" "project"
  "\"design review\"" "design review"
  "tag:garden river" "river"
)

our=()
for ((i = 0; i < ${#queries[@]}; i += 2)); do our+=("${queries[i]}"); done
"$build/search_driver" "$vault" "$runs" "${our[@]}" | tee "$KESTRO_BENCH_WORK/search.out"

median_rg_ms() {
  local term="$1" times=() t0 t1
  to_pipe rg -j1 -c -F -i --no-config "$term" "$dir" || true  # warm-up
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    to_pipe rg -j1 -c -F -i --no-config "$term" "$dir" || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" | awk '{printf "%.2f", $1 / 1000}'
}

echo "-- next to rg -j1 -c -F -i --no-config TERM DIR (median of $runs whole runs)"
for ((i = 0; i < ${#queries[@]}; i += 2)); do
  q="${queries[i]}" term="${queries[i + 1]}"
  ours=$(grep -F "query $q " "$KESTRO_BENCH_WORK/search.out" | awk '{for (i = 1; i <= NF; i++) if ($i == "ms") {print $(i - 1); exit}}')
  theirs=$(median_rg_ms "$term")
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
  printf '%-28s ours %9s ms   rg %9s ms   ratio %s (target <= 0.5)\n' "$q" "$ours" "$theirs" "$ratio"
done
