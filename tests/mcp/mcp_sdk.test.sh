#!/usr/bin/env bash
# The MCP server against a real peer: the official MCP TypeScript SDK's
# stdio client (tests/mcp-sdk, installed by scripts/install-deps.sh) runs on
# Node.js, lists the tools, reads, searches, writes and deletes notes.
set -u
kestro="$1"
src="${KESTRO_SOURCE_DIR:?}"
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v node >/dev/null || fail "node is not installed"
[ -d "$src/tests/mcp-sdk/node_modules/@modelcontextprotocol/sdk" ] ||
  fail "the MCP SDK is missing: run scripts/install-deps.sh"

vault="$KESTRO_TEST_ROOT/vault"
note() {  # workspace, relative path, title, tags, body
  mkdir -p "$(dirname "$vault/Workspaces/$1/$2")"
  printf -- '---\ntitle: %s\ntags: [%s]\ncreated: 2024-01-01\nupdated: 2024-01-02\n---\n\n%s\n' \
    "$3" "$4" "$5" >"$vault/Workspaces/$1/$2"
}
note Work Plan.md Plan dev "Plan with kiwi and [[Goal]]."
note Work Ideas/Twin.md Twin "" "one twin"
note Work Projects/Twin.md "Twin B" "" "other twin"
note Other Shared.md Shared "" "Shared kiwi text."
note Secret Hidden.md Hidden "" "kiwi secret"

cat >"$KESTRO_CONFIG_DIR/profile.json" <<JSON
{"vaultPath": "$vault", "theme": "fluent-blue", "editorFontSize": 14, "logLevel": "info",
 "activeWorkspace": "Work", "mcpAllowedWorkspaces": ["Work", "Other"]}
JSON

node "$src/tests/mcp-sdk/sdk_client.mjs" "$kestro" "$vault" ||
  fail "the SDK client's checks failed"
