#!/usr/bin/env bash
# `kestro rename` of a note linked from 1,000 of 10,000 notes (every note
# read, the 1,000 rewritten with a backup copy each, all made durable),
# paired with reading every note and durably rewriting the 1,000 by hand
# (bench/relink_reference.c: one syncfs, then the renames), each on its own
# copy of the vault and renaming back and forth. Target: median ratio <= 2.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="${KESTRO_BUILD:?}"
work="${KESTRO_BENCH_WORK:?}/rename"
runs="${RENAME_BENCH_RUNS:-11}"

rm -rf "$work" && mkdir -p "$work/config" "$work/home"
"$build/writing_bench" prepare "${KESTRO_BENCH_VAULT:?}" "$work/ours" >/dev/null
"$build/writing_bench" prepare "${KESTRO_BENCH_VAULT:?}" "$work/reference" >/dev/null
cc -O2 -o "$work/relink_reference" "$here/relink_reference.c"
export HOME="$work/home" KESTRO_CONFIG_DIR="$work/config"
printf '{"vaultPath": "%s", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info"}' \
  "$work/ours" >"$work/config/profile.json"
"$build/kestro" list >/dev/null  # seeds the guide once

# Both sides toggle between the two names, each in a shell of its own.
ours='if [ -e "$1/Projects/Bench Target.md" ]; then set -- "Bench Target" "Bench Target B";
else set -- "Bench Target B" "Bench Target"; fi; exec "$0" rename "Projects/$1.md" "$2"'
reference='if [ -e "$1/.at-b" ]; then rm "$1/.at-b"; set -- "$1" "Bench Target B" "Bench Target";
else : >"$1/.at-b"; set -- "$1" "Bench Target" "Bench Target B"; fi; exec "$0" "$@"'
python3 "$here/paired.py" "rename, 1,000 of 10,000 relinked" "$runs" -- \
  sh -c "$ours" "$build/kestro" "$work/ours/Workspaces/Default" -- \
  sh -c "$reference" "$work/relink_reference" "$work/reference/Workspaces/Default"
