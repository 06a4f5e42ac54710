#!/usr/bin/env bash
# Note writing on a 10,000-note vault: renaming a note linked from 1,000
# notes (every note read, the 1,000 rewritten) and saving one note, next to
# reading every note file of the vault once with cat, the floor for the
# note listing a rename needs. Runs alternate; medians of the wall times.
set -euo pipefail
build="${KESTRO_BUILD:?}"
vault="${KESTRO_BENCH_VAULT:?}"
work="${KESTRO_BENCH_WORK:?}/writing"
runs="${BENCH_RUNS:-5}"
driver="$build/writing_bench"

"$driver" prepare "$vault" "$work/vault"
ws="$work/vault/Workspaces/Default"
read_all() { find "$ws" -name '*.md' -type f -not -path '*/.kestro-backups/*' -print0 | xargs -0 cat | wc -c >/dev/null; }  # cat writes to a pipe

now_ns() { date +%s%N; }
time_once() {  # prints the wall time of "$@" in milliseconds
  local start end
  start=$(now_ns)
  "$@"
  end=$(now_ns)
  echo $(((end - start) / 1000000))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR + 1) / 2)]}'; }

# One warm-up of each, then the counted runs in turn.
"$driver" rename "$work/vault"; "$driver" save "$work/vault"; read_all
: >"$work/rename.ms"; : >"$work/save.ms"; : >"$work/read.ms"
for _ in $(seq "$runs"); do
  time_once "$driver" rename "$work/vault" >>"$work/rename.ms"
  time_once "$driver" save "$work/vault" >>"$work/save.ms"
  time_once read_all >>"$work/read.ms"
done
rename_ms=$(median <"$work/rename.ms")
save_ms=$(median <"$work/save.ms")
read_ms=$(median <"$work/read.ms")
echo "rename, 1,000 notes relinked: ${rename_ms} ms (median of $runs)"
echo "save of one note:             ${save_ms} ms"
echo "cat of every note:            ${read_ms} ms"
awk -v r="$rename_ms" -v c="$read_ms" 'BEGIN { if (c > 0) printf "rename / read-all: %.1f\n", r / c }'
