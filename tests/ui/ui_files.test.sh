#!/usr/bin/env bash
# The committed interface files: ui/ holds exactly its root entries, ui/app.js
# and ui/graph-worker.js are what esbuild makes of ui-src/ now, and the
# third-party files match their recorded checksums.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
status=0

entries="$(cd "$root/ui" && ls -A | tr '\n' ' ')"
want="app.css app.js fonts graph-worker.js index.html logo.png release-notes.json vendor "
if [ "$entries" != "$want" ]; then
  echo "FAIL: ui/ holds '$entries', expected '$want'" >&2
  status=1
fi

if [ ! -d "$here/node_modules/esbuild" ]; then
  echo "esbuild is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
node "$here/build-app.mjs" "$out"
for bundle in app.js graph-worker.js; do
  if ! cmp -s "$out/$bundle" "$root/ui/$bundle"; then
    echo "FAIL: ui/$bundle differs from a fresh build of ui-src/ (run: node tests/ui/build-app.mjs)" >&2
    diff -u "$root/ui/$bundle" "$out/$bundle" | head -40 >&2 || true
    status=1
  fi
done

if ! (cd "$root" && grep -v '^#' scripts/ui-vendor.sha256 | sha256sum -c --quiet); then
  echo "FAIL: a third-party file differs from scripts/ui-vendor.sha256 (scripts/fetch-ui-vendor.sh restores them)" >&2
  status=1
fi

[ "$status" = 0 ] && echo "ui files: entries, bundle and checksums match"
exit "$status"
