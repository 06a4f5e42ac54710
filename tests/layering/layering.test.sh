#!/usr/bin/env bash
# The module layering of src/: the check passes on the tree and fails on
# each kind of planted violation.
set -euo pipefail
src_dir="${KESTRO_SOURCE_DIR:?KESTRO_SOURCE_DIR must name the source tree}"
check=("python3" "$src_dir/tools/layering.py")

"${check[@]}" "$src_dir/src"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A small tree that passes: each include points down, at a public header.
plant_clean_tree() {
  rm -rf "$work/src"
  mkdir -p "$work/src"/{base,markdown,vault,serve,cli,desktop}
  echo '#include "base/text.hpp"' >"$work/src/markdown/render.cpp"
  printf '#include "markdown/markdown.hpp"\n#include <glib.h>\n' >"$work/src/vault/vault.cpp"
  printf '#include "serve/serve.hpp"\n#include "vault/vault.hpp"\n' >"$work/src/cli/cli.cpp"
  echo '#include <gtk/gtk.h>' >"$work/src/desktop/window.cpp"
  echo '#include "cli/cli.hpp"' >"$work/src/main.cpp"
}

plant_clean_tree
"${check[@]}" "$work/src"

# Each violation: the file that gets the line, the line, what the report names.
violations=(
  "markdown/render.cpp|#include \"vault/vault.hpp\"|a higher layer"
  "vault/vault.cpp|#include \"markdown/markdown_render.hpp\"|internal header of markdown"
  "serve/web.cpp|#include \"desktop/desktop.hpp\"|its peer desktop"
  "cli/cli.cpp|#include \"desktop/desktop.hpp\"|its peer desktop"
  "vault/vault.cpp|#include <gtk/gtk.h>|window toolkit header"
  "serve/web.cpp|#include <webkit2/webkit2.h>|window toolkit header"
)
for case in "${violations[@]}"; do
  IFS='|' read -r file line expected <<<"$case"
  plant_clean_tree
  echo "$line" >>"$work/src/$file"
  if out="$("${check[@]}" "$work/src")"; then
    echo "FAIL: '$line' in $file passed the check" >&2
    exit 1
  fi
  if [[ "$out" != *"$expected"* ]]; then
    echo "FAIL: '$line' in $file reported as: $out" >&2
    exit 1
  fi
done
echo "layering: ok"
