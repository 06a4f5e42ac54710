#!/usr/bin/env bash
# Vault watcher of the desktop: the time from an outside write to the
# `file-changed-on-disk` event the window receives (median and p99, paced
# writes and a bounded burst, each to a note of its own), and the watcher's
# start-up next to a `find` walk of the same vault writing to a pipe.
# Target: start-up within 2x of find.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_vault_copy watcher
runs="${WATCHER_BENCH_RUNS:-7}"
paced="${WATCHER_BENCH_PACED:-500}"
burst="${WATCHER_BENCH_BURST:-1000}"

"$KESTRO_BUILD/watcher_bench" "$runs" "$paced" "$burst" | tee "$work/watcher.out"

find "$work/vault" | wc -l >"$work/find.count"  # warm-up
times=()
for ((r = 0; r < runs; r++)); do
  t0=$(date +%s%N)
  find "$work/vault" | wc -l >"$work/find.count"
  t1=$(date +%s%N)
  times+=($(((t1 - t0) / 1000)))
done
theirs=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" | awk '{printf "%.3f", $1 / 1000}')
ours=$(awk '/^startup ms/ {print $3}' "$work/watcher.out")
ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
printf 'start-up ours %s ms   find %s ms (%s entries)   ratio %s (target <= 2)\n' \
  "$ours" "$theirs" "$(cat "$work/find.count")" "$ratio"
