#!/usr/bin/env bash
# The graph commands over generated vaults of 10,000 and 100,000 notes, each
# next to rg -o finding every wikilink of the same notes (all threads, its
# output read through a pipe): the web mode's get_note_graph and
# note_link_graph (a driver process that runs just the command and writes
# its answer to a pipe) and the MCP server's get_note_graph (the program
# itself, one call). Each also rewrites or reads what the real command does:
# get_note_graph writes the graph file. Targets: each at most 3x rg's time;
# the web mode's peak memory under 300 MiB at 100,000 notes.
set -euo pipefail
build="${KESTRO_BUILD:?}"
runs="${GRAPH_BENCH_RUNS:-3}"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
sizes="${GRAPH_BENCH_SIZES:-$KESTRO_BENCH_SIZES}"
driver="${GRAPH_BENCH_DRIVER:-$build/graph_driver}"
kestro_bin="${GRAPH_BENCH_KESTRO:-$build/kestro}"

# measure NAME INPUT COMMAND...: the median wall time of $runs runs in ms
# into $ms, the largest peak resident size in MiB into $mib; INPUT is the
# command's standard input.
measure() {
  local out="$KESTRO_BENCH_WORK/graph-$1.time" input="$2" times=() peak=0 t0 t1 m
  shift 2
  "$@" <"$input" >/dev/null 2>&1 || true  # warm-up: the files in the page cache
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$out" "$@" <"$input" | cat >/dev/null
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
    m=$(tail -1 "$out")
    ((m > peak)) && peak=$m
  done
  ms=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" | awk '{printf "%.1f", $1 / 1000}')
  mib=$((peak / 1024))
}

mcp_calls="$KESTRO_BENCH_WORK/graph-mcp-calls.jsonl"
printf '%s\n' '{"jsonrpc":"2.0","id":1,"method":"initialize","params":{}}' \
  '{"jsonrpc":"2.0","method":"notifications/initialized"}' \
  '{"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"get_note_graph","arguments":{}}}' \
  >"$mcp_calls"

echo "-- next to rg -o '\\[\\[[^\\]]*\\]\\]' over the notes (median of $runs runs; load $(cut -d' ' -f1-3 /proc/loadavg))"
for size in $sizes; do
  vault=$(bench_sized_vault "$size")
  mcp_home="$KESTRO_BENCH_WORK/graph-home-$size"
  mkdir -p "$mcp_home/config"
  printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info","mcpAllowedWorkspaces":["Default"]}' \
    "$vault" >"$mcp_home/config/profile.json"
  measure rg /dev/null rg -o --no-config '\[\[[^\]]*\]\]' "$vault/Workspaces/Default"
  rg_ms=$ms
  for what in "web get_note_graph" "web note_link_graph" "mcp get_note_graph"; do
    case "$what" in
      web*) measure "${what#web }" /dev/null "$driver" "$vault" "${what#web }" ;;
      mcp*) measure mcp "$mcp_calls" env HOME="$mcp_home" KESTRO_CONFIG_DIR="$mcp_home/config" \
        "$kestro_bin" mcp ;;
    esac
    budget=""
    [ "$size" = 100000 ] && [ "${what%% *}" = web ] && budget=" (budget 300 MiB)"
    printf '%6s notes  %-22s %9s ms  rg %8s ms  ratio %6s (target <= 3)  peak %5s MiB%s\n' \
      "$size" "$what" "$ms" "$rg_ms" "$(awk -v a="$ms" -v b="$rg_ms" 'BEGIN { printf "%.2f", a / b }')" \
      "$mib" "$budget"
  done
done
