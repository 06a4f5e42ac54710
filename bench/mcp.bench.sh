#!/usr/bin/env bash
# MCP server: `search_notes` and `read_note` calls per second through one
# long-lived `kestro mcp` on a copy of the generated vault (opening a vault
# seeds its guide, so the shared vault is left alone). Each call is one
# round trip: the request line is written, the answer line read back.
# Next to it, ripgrep as a whole process per call over the same notes (one
# thread, the files in the page cache after the warm-up): the floor of
# reading every note once, which both tools do on every call.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
calls="${MCP_BENCH_CALLS:-20}"
bench_vault_copy mcp '"mcpAllowedWorkspaces": ["Default"]'

mapfile -t names < <(find "$dir" -name '*.md' -not -path '*/Kestro/*' -printf '%f\n' | sort |
  awk 'NR % 997 == 0' | sed 's/\.md$//')
queries=(project "meeting notes" "tag:dev" "category:Projects river" '"design review"')

coproc SERVER { exec "$kestro" mcp; }
request_id=0
# One round trip; fails when the answer is missing or is an error.
rpc_call() {  # tool name, arguments as JSON
  local answer
  request_id=$((request_id + 1))
  printf '{"jsonrpc":"2.0","id":%d,"method":"tools/call","params":{"name":"%s","arguments":%s}}\n' \
    "$request_id" "$1" "$2" >&"${SERVER[1]}"
  IFS= read -r answer <&"${SERVER[0]}"
  case "$answer" in
    *'"isError":true'* | *'"error":'* | '') echo "mcp bench: $1 failed: ${answer:0:200}" >&2; return 1 ;;
  esac
}
search_call() { rpc_call search_notes "{\"query\":\"${queries[$1 % ${#queries[@]}]//\"/\\\"}\"}"; }
read_call() { rpc_call read_note "{\"path\":\"${names[$1 % ${#names[@]}]}\"}"; }
rg_search() { to_pipe rg -j1 -c -F -i --no-config "${queries[$1 % ${#queries[@]}]}" "$dir" || true; }
rg_read() { to_pipe rg -j1 -l -F --no-config "${names[$1 % ${#names[@]}]}" "$dir" || true; }

# Sets `rate` to the calls per second of `calls` runs of "$1 i"; runs in
# this shell, which holds the server's pipes.
per_second() {
  local t0 t1 i
  "$1" 0  # warm-up
  t0=$(date +%s%N)
  for ((i = 1; i <= calls; i++)); do "$1" "$i"; done
  t1=$(date +%s%N)
  rate=$(awk -v n="$calls" -v ns="$((t1 - t0))" 'BEGIN { printf "%.1f", n / (ns / 1e9) }')
}

compare() {  # label, our call, reference call
  local ours theirs
  per_second "$2"; ours=$rate
  per_second "$3"; theirs=$rate
  printf '%-14s ours %8s calls/s   rg %8s runs/s   ours/rg %s\n' "$1" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
}

echo "-- one kestro mcp, $calls round trips each; reference: rg -j1 over the same folder, one process per run"
compare "search_notes" search_call rg_search
compare "read_note" read_call rg_read
exec {SERVER[1]}>&-
wait "$SERVER_PID"
