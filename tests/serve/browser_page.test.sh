#!/usr/bin/env bash
# The web mode's page in a real browser: a server on a free loopback port
# (behind a token, as the page is opened from the banner's address), the
# system's headless Chromium driven by playwright-core loads / and must show
# the notes it fetched.
set -euo pipefail
kestro="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ ! -d "$here/browser/node_modules/playwright-core" ]; then
  echo "playwright-core is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
work="$(mktemp -d)"
vault="$work/vault"
mkdir -p "$vault/Workspaces/Default/Projects"
printf -- '---\ntitle: Launch <b>plan</b>\n---\n\nShip it.\n' > "$vault/Workspaces/Default/Projects/Plan.md"
printf -- '---\ntitle: Grocery list\n---\n\nMilk.\n' > "$vault/Workspaces/Default/Groceries.md"
printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info"}' "$vault" \
  > "$KESTRO_CONFIG_DIR/profile.json"
port=$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
token="t0ken$RANDOM$RANDOM"
"$kestro" serve --port "$port" --token "$token" > "$work/banner.txt" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 1 100); do
  [ "$(wc -l < "$work/banner.txt")" -ge 3 ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/banner.txt" >&2; exit 1; }
  sleep 0.1
done
node "$here/browser/page_test.mjs" "http://127.0.0.1:$port/?token=$token" \
  "Launch <b>plan</b>" "Grocery list"
