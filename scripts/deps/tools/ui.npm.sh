#!/usr/bin/env bash
# The interface's test tools from npm (esbuild, eslint with its no-unsanitized
# plugin, playwright-core driving the system's Chromium; no browser is
# downloaded), at the versions locked in tests/ui/package-lock.json. Only the
# tests need them: ui/app.js is committed. Quick when already installed.
set -euo pipefail
dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../tests/ui" && pwd)"
installed() {
  node -e '
    const lock = require(process.argv[1]).packages;
    for (const name of ["esbuild", "eslint", "eslint-plugin-no-unsanitized", "playwright-core"]) {
      let have = "";
      try { have = require(process.argv[2] + "/node_modules/" + name + "/package.json").version; } catch {}
      if (have !== lock["node_modules/" + name].version) process.exit(1);
    }' "$dir/package-lock.json" "$dir"
}
if installed; then exit 0; fi
if ! command -v npm >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi
echo "install-deps: npm ci in tests/ui"
(cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
