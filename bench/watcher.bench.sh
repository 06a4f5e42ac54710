#!/usr/bin/env bash
# Vault watcher: the time from an outside write to its event (median and p99
# over a bounded burst of writes to distinct notes), and the watcher's
# start-up next to a `find` walk of the same vault writing to a pipe.
# Target: start-up within 2x of find.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
bench_vault_copy watcher
runs="${WATCHER_BENCH_RUNS:-7}"
burst="${WATCHER_BENCH_BURST:-1000}"

"$KESTRO_BUILD/watcher_bench" "$work/vault" "$runs" "$burst" | tee "$work/watcher.out"

find "$work/vault" | cat >/dev/null  # warm-up
times=()
for ((r = 0; r < runs; r++)); do
  t0=$(date +%s%N)
  find "$work/vault" | cat >/dev/null
  t1=$(date +%s%N)
  times+=($(((t1 - t0) / 1000)))
done
theirs=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" | awk '{printf "%.3f", $1 / 1000}')
ours=$(awk '/^startup ms/ {print $3}' "$work/watcher.out")
ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')
printf 'start-up ours %s ms   find %s ms   ratio %s (target <= 2)\n' "$ours" "$theirs" "$ratio"
