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
work="$KESTRO_BENCH_WORK/ui"
rm -rf "$work" && mkdir -p "$work/config" "$work/home"
printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info","activeWorkspace":"Default"}' \
  "$KESTRO_BENCH_VAULT" > "$work/config/profile.json"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
HOME="$work/home" KESTRO_CONFIG_DIR="$work/config" KESTRO_SKIP_BACKUP=1 "$KESTRO_BUILD/kestro" serve --port "$port" > "$work/banner.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT
for _ in $(seq 1 600); do
  grep -q "listening" "$work/banner.txt" 2>/dev/null && break
  kill -0 "$server" 2>/dev/null || { cat "$work/banner.txt"; exit 1; }
  sleep 0.1
done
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
