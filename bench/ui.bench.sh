#!/usr/bin/env bash
# The interface on the generated vault: headless Chromium's time from
# navigation to the sidebar filled (the page's own performance mark) against
# a bare note_list fetch, and the sizes of ui/app.js and of the embedded
# interface files.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -d "$root/tests/ui/node_modules/playwright-core" ] || { echo "playwright-core is not installed (scripts/install-deps.sh)"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_serve_vault ui
HOME="$work/home" node "$here/ui_page.mjs" "http://127.0.0.1:$port" "${KESTRO_BENCH_RUNS:-5}" | cat

ui_bytes=$(find "$root/ui" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }')
# The desktop table holds each file Brotli-compressed at the highest quality,
# as tools/embed_assets does.
packed=$(node -e '
  const { readFileSync, readdirSync } = require("node:fs");
  const { brotliCompressSync, constants } = require("node:zlib");
  let sum = 0;
  for (const f of readdirSync(process.argv[1], { recursive: true, withFileTypes: true })) {
    if (!f.isFile()) continue;
    const data = readFileSync(f.parentPath + "/" + f.name);
    sum += brotliCompressSync(data, { params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: data.length } }).length;
  }
  console.log(sum);' "$root/ui")
printf 'ui/app.js                      %8d bytes\n' "$(wc -c < "$root/ui/app.js")"
printf 'web copy (all of ui/)          %8d bytes\n' "$ui_bytes"
printf 'desktop table (Brotli, q 11)   %8d bytes\n' "$packed"
