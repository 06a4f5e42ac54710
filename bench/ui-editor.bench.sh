#!/usr/bin/env bash
# The editor and the note view in headless Chromium: script time per
# keystroke in 10 KB, 100 KB and 2 MB notes against a bare text area holding
# the same text; a burst of keys typed beside a diagram and a chart until the
# preview has caught up, against the same keys typed into a bare text area
# of the same page; and the time from a click in the sidebar to the preview
# shown on the generated vault against a bare note_read whose HTML is laid
# out.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -d "$root/tests/ui/node_modules/playwright-core" ] || { echo "playwright-core is not installed (scripts/install-deps.sh)"; exit 1; }
work="$KESTRO_BENCH_WORK/ui-editor"
rm -rf "$work" && mkdir -p "$work/home" "$work/notes-config" "$work/vault-config" "$work/notes/Workspaces/Default"
node -e '
  const { writeFileSync } = require("node:fs");
  const line = "Some **bold** text with `code`, a [link](x) and #tag words to colour.\n";
  for (const [name, size] of [["size-10k", 1e4], ["size-100k", 1e5], ["size-2m", 2e6]]) {
    let body = "---\ntitle: " + name + "\n---\n\n";
    for (let i = 0; body.length < size; i++) body += i % 40 === 0 ? "## Section " + i + "\n\n```js\nlet x = " + i + ";\n```\n" : line;
    writeFileSync(process.argv[1] + "/" + name + ".md", body);
  }
  const fence = "`".repeat(3);
  const diagram = [
    "---", "title: diagram", "---", "", "# Plan", "", "Text before the drawings.", "",
    fence + "mermaid", "graph TD", "  A[Start] --> B{Ready?}", "  B -->|yes| C[Build]", "  B -->|no| D[Wait]", "  C --> E[Ship]", "  D --> B", fence, "",
    fence + "chart", "type: bar", "title: Sprint", "labels: [Mon, Tue, Wed, Thu, Fri]", "values: [3, 5, 2, 8, 6]", fence, "",
    "Type here.", "", "Text after the drawings.", "",
  ].join("\n");
  writeFileSync(process.argv[1] + "/diagram.md", diagram);' "$work/notes/Workspaces/Default"
printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info"}' "$work/notes" > "$work/notes-config/profile.json"
printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info","activeWorkspace":"Default"}' "$KESTRO_BENCH_VAULT" > "$work/vault-config/profile.json"
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done' EXIT
start() { # config folder, port, banner file
  HOME="$work/home" KESTRO_CONFIG_DIR="$1" KESTRO_SKIP_BACKUP=1 "$KESTRO_BUILD/kestro" serve --port "$2" > "$3" 2>&1 &
  pids+=($!)
  for _ in $(seq 1 600); do
    grep -q "listening" "$3" 2>/dev/null && return 0
    sleep 0.1
  done
  cat "$3"; return 1
}
p1=$(free_port); start "$work/notes-config" "$p1" "$work/notes.txt"
p2=$(free_port); start "$work/vault-config" "$p2" "$work/vault.txt"
HOME="$work/home" node "$here/ui_editor_page.mjs" "http://127.0.0.1:$p1" "http://127.0.0.1:$p2" "${KESTRO_BENCH_RUNS:-5}" | cat
