#!/usr/bin/env bash
# The desktop window on generated vaults of 10,000 and 100,000 notes under a
# virtual display: the time from the start of the process to the sidebar
# filled (the page's own mark) against a bare WebKitGTK window showing a
# page of the interface's size (bench/bare_window.c), started the same way;
# the program's resident memory once idle; and a save's round trip to the
# "Saved" notice painted, against the note_save command alone; each held to
# its budget (bench/window_page.mjs). First, the starts alone on a vault of
# ten notes: what the interface's own page costs over the bare window's,
# before there are notes to list.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
for tool in xvfb-run dbus-run-session WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
work="$KESTRO_BENCH_WORK/window"
rm -rf "$work" && mkdir -p "$work/bare"
# The bare window's page: the interface's three files at their sizes, the
# script only setting the page's mark once a frame has gone by.
node -e '
  const { statSync, writeFileSync } = require("node:fs");
  const [ui, out] = process.argv.slice(1);
  const pad = (text, size, open, close) => text + open + "x".repeat(Math.max(0, size - text.length - open.length - close.length)) + close;
  const size = (name) => statSync(ui + "/" + name).size;
  writeFileSync(out + "/app.js", pad("requestAnimationFrame(() => setTimeout(() => performance.mark(\"kestro-sidebar-filled\"), 0));\n", size("app.js"), "/*", "*/\n"));
  writeFileSync(out + "/app.css", pad("body { margin: 0; font: 14px sans-serif; }\n", size("app.css"), "/*", "*/\n"));
  writeFileSync(out + "/index.html", pad("<!doctype html><html><head><meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"app.css\"></head><body><p>bare</p><script defer src=\"app.js\"></script>", size("index.html"), "<!--", "--></body></html>\n"));
' "$here/../ui" "$work/bare"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for notes in 10 $KESTRO_BENCH_SIZES; do
  vault="$(bench_sized_vault "$notes")"
  # The floor of any start that lists the notes: every note file read once.
  start_ns=$(date +%s%N)
  find "$vault/Workspaces" -name '*.md' -type f -print0 | xargs -0 cat | wc -c >/dev/null
  echo "window $notes notes: cat of every note file: $((($(date +%s%N) - start_ns) / 1000000)) ms"
  run="$work/$notes"
  rm -rf "$run" && mkdir -p "$run/config" "$run/home"
  printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info","activeWorkspace":"Default"}' \
    "$vault" > "$run/config/profile.json"
  HOME="$run/home" KESTRO_CONFIG_DIR="$run/config" KESTRO_SKIP_BACKUP=1 KESTRO_ALLOW_AUTOMATION=1 \
    XDG_DATA_HOME="$run/home/data" XDG_CONFIG_HOME="$run/home/config" \
    WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 \
    LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1 \
    xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
    node "$here/window_page.mjs" "$KESTRO_BUILD/kestro" "$KESTRO_BUILD/bare_window" "$work/bare/index.html" \
      "${KESTRO_BENCH_RUNS:-3}" "$notes notes" "$notes" "$([ "$notes" = 10 ] && echo starts-only)" 2>/dev/null | cat
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
