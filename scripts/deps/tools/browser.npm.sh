#!/usr/bin/env bash
# The browser test's driver: playwright-core from npm, at the version locked
# in tests/browser/package-lock.json, driving the system's Chromium (no
# browser is downloaded). Quick when it is already installed.
set -euo pipefail
dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../tests/browser" && pwd)"
want=$(node -e 'console.log(require(process.argv[1]).packages["node_modules/playwright-core"].version)' \
  "$dir/package-lock.json")
have=$(node -e 'try { console.log(require(process.argv[1]).version) } catch { console.log("") }' \
  "$dir/node_modules/playwright-core/package.json")
if [ "$want" = "$have" ]; then exit 0; fi
if ! command -v npm >/dev/null; then
  sudo_cmd=()
  if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends npm
fi
echo "install-deps: npm ci in tests/browser"
(cd "$dir" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
