#!/usr/bin/env bash
# The desktop window on the generated vault under a virtual display: the
# time from the start of the process to the sidebar filled (the page's own
# mark), and the program's resident memory once idle.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in xvfb-run dbus-run-session WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/install-deps.sh)"; exit 1; }
done
work="$KESTRO_BENCH_WORK/window"
rm -rf "$work" && mkdir -p "$work/config" "$work/home"
printf '{"vaultPath":"%s","theme":"fluent-blue","editorFontSize":14,"logLevel":"info","activeWorkspace":"Default"}' \
  "$KESTRO_BENCH_VAULT" > "$work/config/profile.json"
HOME="$work/home" KESTRO_CONFIG_DIR="$work/config" KESTRO_SKIP_BACKUP=1 KESTRO_ALLOW_AUTOMATION=1 \
  WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 \
  LIBGL_ALWAYS_SOFTWARE=1 NO_AT_BRIDGE=1 \
  xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- \
  node "$here/window_page.mjs" "$KESTRO_BUILD/kestro" "${KESTRO_BENCH_RUNS:-3}" 2>/dev/null | cat
