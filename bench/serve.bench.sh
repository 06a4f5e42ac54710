#!/usr/bin/env bash
# The web mode under load on loopback: requests per second and latency
# percentiles of search_query and note_read on the generated vault, measured
# with wrk; the server's own static page is measured the same way as the
# floor a command cannot go below. search_query also runs over one
# connection, where a request's own threads are what shortens it.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
command -v wrk >/dev/null || { echo "wrk is not installed (scripts/install-deps.sh)"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_serve_vault serve
note=$(cd "$KESTRO_BENCH_VAULT/Workspaces/Default" && find . -name '*.md' -not -path './Kestro/*' | sort | awk 'NR == 1 { sub(/^\.\//, ""); print }')

# One wrk script per command: a POST of a fixed body.
post_script() {
  printf 'wrk.method = "POST"\nwrk.headers["Content-Type"] = "application/json"\nwrk.body = [[%s]]\n' "$1" > "$2"
}
post_script '{"cmd":"search_query","args":{"q":"project tag:alpha"}}' "$work/search.lua"
post_script "{\"cmd\":\"note_read\",\"args\":{\"path\":\"$note\"}}" "$work/read.lua"

run() {  # label, connections, wrk arguments
  local label="$1" connections="$2"; shift 2
  local out
  out=$(wrk -t"$(( connections < 2 ? 1 : 2 ))" -c"$connections" -d"${KESTRO_BENCH_SECONDS:-5}s" \
    --latency "$@" "http://127.0.0.1:$port/api/invoke" 2>&1)
  local rps p99
  rps=$(awk '/Requests\/sec/ {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  printf '%-28s %12s req/s   p99 %s\n' "$label" "$rps" "$p99"
  if grep -q "Non-2xx" <<<"$out"; then echo "  (some answers were not 200)"; grep "Non-2xx" <<<"$out"; fi
}
echo "vault: $KESTRO_BENCH_VAULT (note_read of $note)"
run "search_query" 8 -s "$work/search.lua"
run "search_query, one connection" 1 -s "$work/search.lua"
run "note_read" 8 -s "$work/read.lua"
# The floor: the page from the embedded interface (no command work).
out=$(wrk -t2 -c8 -d"${KESTRO_BENCH_SECONDS:-5}s" --latency "http://127.0.0.1:$port/" 2>&1)
printf '%-28s %12s req/s   p99 %s\n' "static page (floor)" "$(awk '/Requests\/sec/ {print $2}' <<<"$out")" \
  "$(awk '$1 == "99%" {print $2}' <<<"$out")"
