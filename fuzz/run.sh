#!/usr/bin/env bash
# Runs the fuzz targets built in <build-dir>/fuzz: first a replay of the
# committed corpus of each (fuzz/corpus/<target>, every input must pass),
# then <seconds> of fresh fuzzing per target (0: replay only). New inputs go
# to <build-dir>/fuzz-work/<target>, crashes and slow inputs to
# <build-dir>/fuzz-artifacts/. Usage: fuzz/run.sh <build-dir> <seconds> [target...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "$1" && pwd)"
seconds="$2"
shift 2
targets=("$@")
if ((${#targets[@]} == 0)); then
  for exe in "$build"/fuzz/*_fuzz; do targets+=("$(basename "$exe")"); done
fi

# An input that takes longer than this (in seconds) counts as a failure.
timeout_s="${FUZZ_TIMEOUT:-5}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
common=(-timeout="$timeout_s" -rss_limit_mb=2048 -max_len="${FUZZ_MAX_LEN:-16384}" -print_final_stats=1)

mkdir -p "$build/fuzz-artifacts"
status=0
for target in "${targets[@]}"; do
  exe="$build/fuzz/$target"
  corpus="$here/corpus/$target"
  work="$build/fuzz-work/$target"
  mkdir -p "$work" "$corpus"
  log="$build/fuzz-artifacts/$target.log"
  dict=()
  if [ -f "$here/$target.dict" ]; then dict=(-dict="$here/$target.dict"); fi
  echo "fuzz: $target: replaying $(find "$corpus" -type f | wc -l) committed inputs"
  if ! "$exe" "${common[@]}" -artifact_prefix="$build/fuzz-artifacts/$target-" -runs=0 \
      "$corpus" >"$log" 2>&1; then
    echo "fuzz: $target: a committed input fails (see $log)"
    tail -40 "$log"
    status=1
    continue
  fi
  if [ "$seconds" -gt 0 ]; then
    echo "fuzz: $target: fuzzing for ${seconds}s"
    if ! "$exe" "${common[@]}" "${dict[@]}" -artifact_prefix="$build/fuzz-artifacts/$target-" \
        -max_total_time="$seconds" "$work" "$corpus" >"$log" 2>&1; then
      echo "fuzz: $target: found a failing input (see $log)"
      tail -40 "$log"
      status=1
      continue
    fi
    grep -E "stat::number_of_executed_units|stat::new_units_added" "$log" | sed "s/^/fuzz: $target: /"
  fi
done
exit $status
