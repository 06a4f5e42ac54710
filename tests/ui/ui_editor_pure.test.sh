#!/usr/bin/env bash
# node:test over the DOM-free modules of the note view and the editor.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
node --test "$here/editor.test.mjs"
