#!/usr/bin/env bash
# The desktop's path on every save (note_save then vault_refresh, through
# the dispatch entry) on the 10,000-note vault, next to reading every note
# file once with cat into a pipe; then note_read and search_query calls per
# second through the same entry.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/lib.sh"
bench_vault_copy desktop
runs="${BENCH_RUNS:-5}"
driver="${KESTRO_BUILD:?}/desktop_bench"

read_all() { find "$work/vault/Workspaces" -name '*.md' -type f -not -path '*/.kestro-backups/*' -print0 | xargs -0 cat | wc -c >/dev/null; }
now_ns() { date +%s%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

read_all
: >"$work/read.ms"
for _ in $(seq "$runs"); do
  start=$(now_ns); read_all; end=$(now_ns)
  echo $(((end - start) / 1000000)) >>"$work/read.ms"
done
save_ms=$("$driver" save-refresh "$runs")
read_ms=$(median <"$work/read.ms")
echo "note_save + vault_refresh: ${save_ms} ms (median of $runs)"
echo "cat of every note:         ${read_ms} ms"
awk -v s="$save_ms" -v c="$read_ms" 'BEGIN { if (c > 0) printf "save+refresh / read-all: %.1f (target: within 2.0)\n", s / c }'
"$driver" rates
