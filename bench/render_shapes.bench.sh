#!/usr/bin/env bash
# markdown_to_html on notes that nest containers deep around a run of '[',
# '<' or "![" (the markdown library's slow shapes), next to an ordinary
# note of the same size in the same run. Target for each shape at 10 KB,
# 100 KB and 1 MB: under 1 s and under 10 times the ordinary note.
set -euo pipefail
build="${KESTRO_BUILD:-build}"
work="${KESTRO_BENCH_WORK:-$build/bench-work}"
driver="$build/render_bench"
dir="$work/render-shapes"
"$driver" --shapes "$dir"

status=0
for kb in 10 100 1024; do
  plain_ms=$("$driver" --time "$dir/plain-$kb.md" | awk '{ print $2 }')
  for file in "$dir"/*-"$kb".md; do
    name=$(basename "$file" .md)
    [ "$name" = "plain-$kb" ] && continue
    ms=$("$driver" --time "$file" | awk '{ print $2 }')
    verdict=$(awk -v a="$ms" -v p="$plain_ms" 'BEGIN {
      r = (p > 0 ? a / p : 0)
      printf "%.1f ms, ordinary %.1f ms, ratio %.2f%s", a, p, r, (a >= 1000 || r >= 10 ? " ABOVE TARGET" : "")
    }')
    printf '%-32s %s\n' "$name" "$verdict"
    case "$verdict" in *"ABOVE TARGET"*) status=1 ;; esac
  done
done
# Reported like the other benchmarks' targets, without stopping the rest.
[ "$status" = 0 ] || echo "render shapes: above the target (1 s and 10x an ordinary note)"
