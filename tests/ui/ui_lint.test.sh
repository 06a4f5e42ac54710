#!/usr/bin/env bash
# eslint over ui-src/, with no-unsanitized guarding against vault text used as markup, and no import cycles among its modules.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
if [ ! -d "$here/node_modules/eslint" ]; then
  echo "eslint is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
node "$here/lint.mjs"
node --test "$here/import-graph.test.mjs"
