#!/usr/bin/env bash
# The views on the generated vault in headless Chromium: a sidebar filter
# keystroke, the search view, the dashboard (each beside the bare commands it
# waits for) and the graph's frame time at about 1,000 and at all nodes.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -d "$root/tests/ui/node_modules/playwright-core" ] || { echo "playwright-core is not installed (scripts/install-deps.sh)"; exit 1; }
work="$KESTRO_BENCH_WORK/ui-views"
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
HOME="$work/home" node "$here/ui_views_page.mjs" "http://127.0.0.1:$port" "${KESTRO_BENCH_RUNS:-5}" "${KESTRO_BENCH_TERM:-project}" | cat
