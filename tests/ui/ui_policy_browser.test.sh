#!/usr/bin/env bash
# Hostile note content and vault files in the system's headless Chromium against a real `kestro serve`.
set -euo pipefail
kestro="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "playwright-core is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
KESTRO_BIN="$kestro" node --test --test-concurrency=1 "$here/policy-journeys.mjs"
