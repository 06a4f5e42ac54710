#!/usr/bin/env bash
# node:test over the script the window puts into its page (src/desktop/gtk/bridge.js).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
node --test "$here/bridge.test.mjs"
