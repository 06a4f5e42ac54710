#!/usr/bin/env bash
# The everyday commands, whole process, each paired with the tool a user
# would reach for instead (bench/paired.py: A and B in turn, both writing to
# a pipe, the ratio of each pair). Targets, as median ratios:
#   version vs a trivial C program <= 5 (also with a 10 MB kestro.log);
#   search vs rg -c -F -i --no-config <= 1.3 at 1,000, 10,000 and 50,000
#   notes (rare term, common term, phrase); peak memory of a rare-term
#   search at 50,000 notes < 64 MiB; show vs find + cat <= 1.2;
#   show --html (no code) vs cmark-gfm <= 1.5.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
runs="${EVERYDAY_BENCH_RUNS:-11}"
pair() { python3 "$here/paired.py" "$@"; }
build="${KESTRO_BUILD:?}"

bench_vault_copy everyday
trivial="$work/trivial"
printf '#include <stdio.h>\nint main(void) { puts("kestro 0"); return 0; }\n' >"$work/trivial.c"
cc -O2 -o "$trivial" "$work/trivial.c"

echo "-- start"
pair "version" "$runs" -- "$kestro" version -- "$trivial"
python3 -c "
import json, sys
line = json.dumps({'ts': '2024-01-01T00:00:00.000Z', 'level': 'info', 'source': 'bench',
                   'message': 'x' * 180}) + '\n'
with open(sys.argv[1], 'a') as f:
    f.write(line * (10 * 1024 * 1024 // len(line)))
" "$KESTRO_CONFIG_DIR/kestro.log"
pair "version, 10 MB kestro.log" "$runs" -- "$kestro" version -- "$trivial"
: >"$KESTRO_CONFIG_DIR/kestro.log"

echo "-- show"
note=$(find "$dir" -name '*.md' -not -path '*/Kestro/*' | sort | sed -n 42p)
rel=${note#"$dir"/}
pair "show <path>" "$runs" -- "$kestro" show "$rel" -- \
  sh -c 'cat "$(find "$1" -name "$2")"' sh "$dir" "$(basename "$note")"
big="$work/vault/Workspaces/Default/Big.md"
python3 -c "
import sys
para = ('Some *plain* text with a [link](https://example.org) and **bold** words, '
        'a list below.\n\n- one\n- two\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n')
with open(sys.argv[1], 'w') as f:
    f.write('---\ntitle: Big\n---\n' + para * (200 * 1024 // len(para)))
" "$big"
tail -n +4 "$big" >"$work/big-body.md"
pair "show --html 200 KB, no code" "$runs" -- "$kestro" show Big.md --html -- \
  cmark-gfm --unsafe -e table -e strikethrough -e tasklist -e autolink "$work/big-body.md"

echo "-- search"
for count in 1000 10000 50000; do
  vault="$KESTRO_BENCH_WORK/vault-$count"
  [ -d "$vault/Workspaces/Default" ] || "$build/gen_vault" "$vault" "$count" >/dev/null
  printf '{"vaultPath": "%s", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info"}' \
    "$vault" >"$KESTRO_CONFIG_DIR/profile.json"
  "$kestro" list >/dev/null
  folder="$vault/Workspaces"
  pair "search rare, $count notes" "$runs" -- "$kestro" search 04242 -- \
    rg -c -F -i --no-config 04242 "$folder"
  pair "search common, $count notes" "$runs" -- "$kestro" search project -- \
    rg -c -F -i --no-config project "$folder"
  pair "search phrase, $count notes" "$runs" -- "$kestro" search '"design review"' -- \
    rg -c -F -i --no-config "design review" "$folder"
  if [ "$count" = 50000 ]; then
    pair --memory "search rare, $count notes" 3 -- "$kestro" search 04242
  fi
done
