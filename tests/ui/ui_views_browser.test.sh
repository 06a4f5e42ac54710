#!/usr/bin/env bash
# The views' journeys in the system's headless Chromium against real `kestro serve` processes.
set -euo pipefail
kestro="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "playwright-core is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
KESTRO_BIN="$kestro" node --test --test-concurrency=1 "$here/views-journeys.mjs"
