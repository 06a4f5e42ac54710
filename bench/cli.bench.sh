#!/usr/bin/env bash
# Command line, whole process: `list`, `show` by name and `search` on a copy
# of the generated vault (opening a vault seeds its guide, so the shared
# vault is left alone), each next to ripgrep reading the same notes (one
# thread, the files in the page cache after the warm-up).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
runs="${CLI_BENCH_RUNS:-7}"
bench_vault_copy cli
note=$(find "$dir" -name '*.md' -not -path '*/Kestro/*' | sort | sed -n 4242p)
name=$(basename "$note" .md)

median_ms() {
  local times=() t0 t1
  to_pipe "$@" 2>/dev/null || true  # warm-up
  for ((r = 0; r < runs; r++)); do
    t0=$(date +%s%N)
    to_pipe "$@" 2>/dev/null || true
    t1=$(date +%s%N)
    times+=($(((t1 - t0) / 1000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$((runs / 2 + 1))p" | awk '{printf "%.2f", $1 / 1000}'
}

compare() {
  local label="$1" ours theirs
  shift
  local -a mine=()
  while [ "$1" != "--" ]; do mine+=("$1"); shift; done
  shift
  ours=$(median_ms "${mine[@]}")
  theirs=$(median_ms "$@")
  printf '%-22s ours %9s ms   rg %9s ms   ratio %s\n' "$label" "$ours" "$theirs" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.3f", a / b }')"
}

echo "-- whole process, median of $runs runs; reference: rg -j1 over the same folder"
compare "list" "$kestro" list -- rg -j1 -c --no-config '^title:' "$dir"
compare "list --json" "$kestro" list --json -- rg -j1 -c --no-config '^title:' "$dir"
compare "show <name>" "$kestro" show "$name" -- rg -j1 -l --no-config -F "$name" "$dir"
compare "show <path>" "$kestro" show "${note#"$dir"/}" -- rg -j1 -l --no-config -F "$name" "$dir"
compare "search project" "$kestro" search project -- rg -j1 -c -F -i --no-config project "$dir"
