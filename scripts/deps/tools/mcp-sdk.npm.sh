#!/usr/bin/env bash
# Installs the official MCP TypeScript SDK, pinned by its lock file, into
# tests/mcp-sdk for the MCP server's peer test. Does nothing when the
# installed tree already matches the lock file.
set -euo pipefail
dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../../tests/mcp-sdk" && pwd)"
installed="$dir/node_modules/.package-lock.json"
if [ -f "$installed" ] && [ "$installed" -nt "$dir/package-lock.json" ] &&
  [ -d "$dir/node_modules/@modelcontextprotocol/sdk" ]; then
  exit 0
fi
if ! command -v npm >/dev/null; then
  echo "mcp-sdk: npm is not installed; the MCP SDK test will fail" >&2
  exit 0
fi
echo "install-deps: installing the MCP SDK into tests/mcp-sdk"
(cd "$dir" && npm ci --no-audit --no-fund --silent)
