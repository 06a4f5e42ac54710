#!/usr/bin/env bash
# node:test over the views' DOM-free modules in ui-src/.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
node --test "$here/views.test.mjs" "$here/graph-pace.test.mjs" "$here/graph-answer.test.mjs" "$here/graph-raster.test.mjs"
