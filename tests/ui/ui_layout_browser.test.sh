#!/usr/bin/env bash
# The layout journeys in the system's headless Chromium against a real
# `kestro serve`; their screenshots are kept in ui-artifacts/ of the working
# folder.
set -euo pipefail
kestro="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "playwright-core is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
KESTRO_BIN="$kestro" KESTRO_ARTIFACTS="$PWD/ui-artifacts" node --test --test-concurrency=1 "$here/layout-journeys.mjs"
