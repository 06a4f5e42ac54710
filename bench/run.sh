#!/usr/bin/env bash
# Runs every benchmark script in bench/ (bench/*.bench.sh) against the
# generated vault. Each script pairs us with a reference tool in one run.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
work="$build/bench-work"
mkdir -p "$work"
if [ ! -d "$work/vault/Workspaces/Default" ]; then
  "$build/gen_vault" "$work/vault" 10000
fi
export KESTRO_BUILD="$build" KESTRO_BENCH_VAULT="$work/vault" KESTRO_BENCH_WORK="$work"
found=0
for script in "$here"/*.bench.sh; do
  [ -e "$script" ] || continue
  found=1
  echo "== $(basename "$script")"
  bash "$script"
done
[ "$found" = 1 ] || echo "no benchmarks yet"
