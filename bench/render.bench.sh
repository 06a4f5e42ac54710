#!/usr/bin/env bash
# markdown_to_html throughput on two large generated notes, one without code
# and one with many highlighted code blocks, next to the reference renderer
# (`cmark-gfm` with the same extensions, raw HTML let through) on the same
# files in the same run. Runs alternate, ours then the reference, and the
# ratio is taken pair by pair. Target on the note without code: a median
# ratio of at most 1.5.
set -euo pipefail
build="${KESTRO_BUILD:-build}"
work="${KESTRO_BENCH_WORK:-$build/bench-work}"
driver="$build/render_bench"
runs="${RENDER_BENCH_RUNS:-7}"
reference=(cmark-gfm --unsafe -e table -e strikethrough -e tasklist -e footnotes)

if ! command -v cmark-gfm >/dev/null; then
  echo "render: cmark-gfm is not installed (see scripts/deps/tools/bench.txt)" >&2
  exit 1
fi
dir="$work/render"
"$driver" --samples "$dir" 4096

# Wall milliseconds of one run, output discarded.
run_ms() {
  local start end
  start=$(date +%s%N)
  "$@" | cat >/dev/null
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for kind in plain code; do
  file="$dir/$kind.md"
  bytes=$(stat -c %s "$file")
  run_ms "$driver" "$file" >/dev/null  # warm-up
  run_ms "${reference[@]}" "$file" >/dev/null
  ours=() theirs=() ratios=()
  for ((i = 0; i < runs; i++)); do
    a=$(run_ms "$driver" "$file")
    b=$(run_ms "${reference[@]}" "$file")
    ours+=("$a") theirs+=("$b")
    ratios+=("$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')")
  done
  a=$(printf '%s\n' "${ours[@]}" | median)
  b=$(printf '%s\n' "${theirs[@]}" | median)
  r=$(printf '%s\n' "${ratios[@]}" | median)
  awk -v kind="$kind" -v bytes="$bytes" -v a="$a" -v b="$b" -v r="$r" -v n="$runs" 'BEGIN {
    mb = bytes / 1048576
    printf "%-5s %.1f MiB, %d runs: markdown_to_html %d ms (%.1f MiB/s), cmark-gfm %d ms (%.1f MiB/s), ratio %.2f\n",
      kind, mb, n, a, (a > 0 ? mb * 1000 / a : 0), b, (b > 0 ? mb * 1000 / b : 0), r
  }'
  if [ "$kind" = plain ]; then
    awk -v r="$r" 'BEGIN { if (r > 1.5) print "plain: above the target ratio of 1.5" }'
  fi
done
