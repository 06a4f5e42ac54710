#!/usr/bin/env bash
# The web mode at scale (bench/serve_scale.py), at 10,000 and 100,000 notes
# (KESTRO_SERVE_SCALE_SIZES): a note_read and the page beside a running
# get_note_graph or search_query, sent at five points spread over it, each
# against itself alone after the same pauses (target: at most 2x), and the
# server's resident memory over 1,000 requests on new connections against
# the peak of its first get_note_graph (budget: 2x).
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_WORK:?}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
driver="$(dirname "${BASH_SOURCE[0]}")/serve_scale.py"
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
for count in ${KESTRO_SERVE_SCALE_SIZES:-10000 100000}; do
  vault="$KESTRO_BENCH_WORK/vault-$count"
  [ -d "$vault/Workspaces/Default" ] || "$KESTRO_BUILD/gen_vault" "$vault" "$count" >/dev/null
  KESTRO_BENCH_VAULT="$vault" bench_serve_vault "serve-scale-$count"
  note=$(cd "$vault/Workspaces/Default" && find . -name '*.md' -not -path './Kestro/*' | sort | awk 'NR == 1 { sub(/^\.\//, ""); print }')
  echo "-- $count notes"
  python3 "$driver" "$port" "$server" "$note" side 5
  kill "$server"; wait "$server" 2>/dev/null || true
  # A fresh server for the memory; fewer graphs at the larger size: each
  # one reads the whole workspace.
  KESTRO_BENCH_VAULT="$vault" bench_serve_vault "serve-scale-$count"
  graph_every=$(( count >= 100000 ? 100 : 20 ))
  python3 "$driver" "$port" "$server" "$note" memory 1000 "$graph_every"
  kill "$server"; wait "$server" 2>/dev/null || true
done
