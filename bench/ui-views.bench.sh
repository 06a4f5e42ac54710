#!/usr/bin/env bash
# The views on the generated vault in headless Chromium: a sidebar filter
# keystroke, the search view, the dashboard (each beside the bare commands it
# waits for) and the graph's frame time at 1,000 and at all nodes, and over
# the whole graph of a generated 1,000-note vault; then the graph view's
# budgets (opening, longest tasks, frames, rest, selection, leaving) at each
# of KESTRO_BENCH_SIZES notes.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -d "$root/tests/ui/node_modules/playwright-core" ] || { echo "playwright-core is not installed (scripts/install-deps.sh)"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
small="$KESTRO_BENCH_WORK/vault-1000"
[ -d "$small/Workspaces/Default" ] || "$KESTRO_BUILD/gen_vault" "$small" 1000 >/dev/null
KESTRO_BENCH_VAULT="$small" bench_serve_vault ui-views-1000
small_port=$port small_server=$server
bench_serve_vault ui-views
trap 'kill "$server" "$small_server" 2>/dev/null || true; wait "$server" "$small_server" 2>/dev/null || true' EXIT
HOME="$work/home" node "$here/ui_views_page.mjs" "http://127.0.0.1:$port" "${KESTRO_BENCH_RUNS:-5}" "${KESTRO_BENCH_TERM:-project}" "http://127.0.0.1:$small_port" | cat
# One server at a time from here on: the views' two are done.
kill "$server" "$small_server" 2>/dev/null || true
wait "$server" "$small_server" 2>/dev/null || true
for size in $KESTRO_BENCH_SIZES; do
  KESTRO_BENCH_VAULT="$(bench_sized_vault "$size")" bench_serve_vault "ui-graph-$size"
  HOME="$work/home" KESTRO_GRAPH_OPEN_LIMIT_MS=120000 node "$here/ui_graph_page.mjs" "http://127.0.0.1:$port" " ($size notes)" | cat
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
done
