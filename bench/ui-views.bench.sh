#!/usr/bin/env bash
# The views on the generated vault in headless Chromium: a sidebar filter
# keystroke, the search view, the dashboard (each beside the bare commands it
# waits for) and the graph's frame time at about 1,000 and at all nodes.
set -euo pipefail
: "${KESTRO_BUILD:?}" "${KESTRO_BENCH_VAULT:?}" "${KESTRO_BENCH_WORK:?}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
[ -d "$root/tests/ui/node_modules/playwright-core" ] || { echo "playwright-core is not installed (scripts/install-deps.sh)"; exit 1; }
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
bench_serve_vault ui-views
HOME="$work/home" node "$here/ui_views_page.mjs" "http://127.0.0.1:$port" "${KESTRO_BENCH_RUNS:-5}" "${KESTRO_BENCH_TERM:-project}" | cat
